// AssetPack.cpp: one writer per asset kind.
#include "tools/assetgen/AssetPack.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SkeletonFile.h"
#include "engine/services/FileSystem.h"
#include "engine/services/Image.h"
#include "engine/services/PropertyList.h"
#include "tools/assetgen/Compose.h"
#include "tools/assetgen/Credits.h"
#include "tools/assetgen/Score.h"
#include "tools/assetgen/Sound.h"
#include "tools/assetgen/Vorbis.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

// The three weights add up to 1, so white stays at 1.0 and pure green comes out at 0.587. The
// vertex colour multiplies the grey afterwards, so a tint still shows, and the texel's own alpha
// is kept. GLSL ES gives fragment shaders no default float precision, hence the precision line
// under GL_ES.
constexpr const char* greyScaleShader =
    R"(// Draws the picture in grey: each pixel's luminance, tinted by the vertex colour.
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 vColour;
varying vec2 vTexCoord;
uniform sampler2D uTexture;

void main() {
    vec4 texel = texture2D(uTexture, vTexCoord);
    float grey = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(vec3(grey), texel.a) * vColour;
}
)";

// Declares the same varyings and sampler as the grey shader, so either one links with the same
// vertex shader.
constexpr const char* plainShader = R"(// Draws the picture as it is, tinted by the vertex colour.
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 vColour;
varying vec2 vTexCoord;
uniform sampler2D uTexture;

void main() {
    gl_FragColor = texture2D(uTexture, vTexCoord) * vColour;
}
)";

std::string text(int n) { return std::to_string(n); }

// One test at the end covers every step: a failed open leaves the stream in a failed state and the
// write then does nothing. The close comes before the test because buffered bytes may reach the
// disk only then, and a full disk would otherwise go unnoticed. The folder must exist already;
// Writer::prepare sees to that.
bool writeFile(const std::string& full, const engine::Bytes& data) {
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    return static_cast<bool>(out);
}

// Keeps the trailing slash so that a file name can be appended directly: "fx/burst.plist" gives
// "fx/", and a path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A picture to paint and encode off the calling thread; painting may report an error.
struct ImageJob {
    // Relative to the pack root, as it is reported in PackResult.
    std::string path;
    // Runs on a worker thread after the code that built the job has moved on, so its captures must
    // be copies or objects that outlive Writer::images.
    std::function<engine::Image(std::string&)> paint;
    // Set by the one worker that claimed the job and read by the calling thread after the joins,
    // so it needs no lock.
    std::string error;
};

// Puts files under one root and records each outcome in the shared PackResult: a written path
// through done, a message through fail. The result has no lock, so these two must run on the
// thread that owns the Writer; images keeps its workers away from them for that reason. The
// PackResult is held by reference and must outlive the Writer.
class Writer {
public:
    Writer(std::string root, PackResult& result) : root_(std::move(root)), result_(result) {}

    // The full path of a pack file, its folder created; empty (with an error) on failure.
    std::string prepare(const std::string& relative) {
        // The path must be relative: joining an absolute path with this operator would drop the
        // root.
        fs::path full = fs::path(root_) / relative;
        std::error_code error;
        // A folder that exists already is not an error here, so files sharing a folder can each
        // call this.
        fs::create_directories(full.parent_path(), error);
        if (error) {
            fail(relative, "cannot create its folder: " + error.message());
            return {};
        }
        return full.string();
    }

    // An empty path from prepare means its error is already recorded, so this returns without
    // adding a second one.
    bool bytes(const std::string& relative, const engine::Bytes& data) {
        std::string full = prepare(relative);
        if (full.empty()) return false;
        if (!writeFile(full, data)) return fail(relative, "cannot be written");
        return done(relative);
    }

    // Paints, encodes and writes the pictures on a few threads (PNG encoding is most of the
    // pack's time); their folders are made first, here, so the workers only write files.
    void images(std::vector<ImageJob>& jobs) {
        std::vector<std::string> targets;
        // targets runs parallel to jobs, index for index. A failed prepare leaves an empty entry,
        // which both the workers and the final loop skip because its error is already in the
        // result.
        for (const auto& job : jobs) targets.push_back(prepare(job.path));
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            // The atomic counter hands each index to exactly one worker. With three jobs and two
            // workers, one may take 0 and 2 while the other takes 1, so a slow picture does not
            // hold up the rest.
            for (std::size_t i = next++; i < jobs.size(); i = next++) {
                if (targets[i].empty()) continue;
                engine::Bytes png = engine::encodePng(jobs[i].paint(jobs[i].error));
                if (!jobs[i].error.empty())
                    continue;
                else if (png.empty())
                    jobs[i].error = "cannot be encoded as PNG";
                else if (!writeFile(targets[i], png))
                    jobs[i].error = "cannot be written";
            }
        };
        // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into
        // one worker and caps large machines at eight.
        unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        count = std::min<unsigned>(count, static_cast<unsigned>(jobs.size()));
        std::vector<std::thread> workers;
        // Counting starts at 1 because the calling thread works too: three jobs on eight cores
        // give two extra threads plus this one. With no jobs the count is 0, no thread starts and
        // work returns at once.
        for (unsigned t = 1; t < count; ++t) workers.emplace_back(work);
        work();
        // The job errors may be read only after every worker has finished.
        for (auto& worker : workers) worker.join();
        // Outcomes are recorded here, on the calling thread and in job order, so the errors come
        // in the same order however the threads were scheduled.
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (targets[i].empty()) continue;
            if (jobs[i].error.empty())
                done(jobs[i].path);
            else
                fail(jobs[i].path, jobs[i].error);
        }
    }

    bool copy(const std::string& relative, const std::string& source) {
        std::string full = prepare(relative);
        if (full.empty()) return false;
        std::error_code error;
        // Without overwrite_existing a second run over the same pack would fail on the file left
        // by the first.
        fs::copy_file(source, full, fs::copy_options::overwrite_existing, error);
        if (error) return fail(relative, "cannot be copied from " + source + ": " + error.message());
        return done(relative);
    }

    bool emptyDatabase(const std::string& relative) {
        std::string full = prepare(relative);
        if (full.empty()) return false;
        std::error_code error;
        // An old database would keep its tables through the open below, so it is removed first. A
        // file that is not there does not count as an error.
        fs::remove(full, error);
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(full.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // An empty database stays a zero-byte file until something is written; a vacuum
        // writes its header page.
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "VACUUM;", nullptr, nullptr, nullptr);
        // The message belongs to the connection, so it is copied before the close. The handle is
        // null only when SQLite could not allocate it; after any other failed open it still has to
        // be closed.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        if (rc != SQLITE_OK) return fail(relative, "cannot be created: " + message);
        return done(relative);
    }

    // Returns false so that a writer can record the error and give up in one statement. It is
    // public because writePack reports music failures through it.
    bool fail(const std::string& relative, const std::string& message) {
        result_.errors.push_back("\"" + relative + "\" " + message);
        return false;
    }

private:
    bool done(const std::string& relative) {
        result_.written.push_back(relative);
        return true;
    }

    std::string root_;
    PackResult& result_;
};

// The compositions the manifest names, each with the values its "$name" words take.
struct CompositionUse {
    std::string file;
    int width = 0;
    int height = 0;
    Variables variables;
};

// Lists what an asset will have drawn, so writePack can check every composition before it writes.
// A sheet gives one use per frame: with three frames, "$frame" runs from 1 to 3 and "$frames" is 3
// each time. Kinds without a picture give an empty list. Sizes and values must match what
// writePack later draws, or the check would cover a different picture.
std::vector<CompositionUse> compositionsOf(const Asset& asset) {
    if (auto* art = std::get_if<ArtAsset>(&asset)) return {{art->composition, art->width, art->height, art->variables}};
    if (auto* sheet = std::get_if<SheetAsset>(&asset)) {
        std::vector<CompositionUse> uses;
        for (std::size_t i = 0; i < sheet->frames.size(); ++i)
            uses.push_back(
                {sheet->composition,
                 sheet->frameWidth,
                 sheet->frameHeight,
                 {{"frame", text(static_cast<int>(i) + 1)}, {"frames", text(static_cast<int>(sheet->frames.size()))}}});
        return uses;
    }
    // A particle texture is square, so one size serves as both width and height.
    if (auto* particles = std::get_if<ParticlesAsset>(&asset))
        return {{particles->composition, particles->textureSize, particles->textureSize, {}}};
    if (auto* skeleton = std::get_if<SkeletonAsset>(&asset))
        return {{skeleton->composition, skeleton->width, skeleton->height, {{"title", skeleton->label}}}};
    return {};
}

// A picture drawn from its composition; the first problem met goes to `error`.
engine::Image drawArt(const ArtAsset& art, const Resources& resources, std::string& error) {
    // An error does not discard the image: the caller gets whatever was drawn and must look at
    // `error` to know whether to use it.
    std::vector<std::string> errors;
    engine::Image image = drawComposition(art.composition, art.width, art.height, art.variables, resources, errors);
    if (!errors.empty()) error = errors.front();
    return image;
}

// The frames of a sheet side by side, each drawn from its composition.
engine::Image drawSheet(const SheetAsset& sheet, const Resources& resources, std::string& error) {
    engine::Image image;
    // Frames sit in a single row: four frames of 64 by 48 make a picture 256 wide and 48 high.
    // sheetPropertyList computes its rectangles from the same layout, so the two must change
    // together.
    image.width = sheet.frameWidth * static_cast<int>(sheet.frames.size());
    image.height = sheet.frameHeight;
    // The cast comes first so that the product is computed in size_t and not in int. Four bytes
    // per pixel, all zero, start the sheet fully transparent.
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    int index = 0;
    for (const auto& use : compositionsOf(sheet)) {
        engine::Image frame = drawArt({sheet.path, use.width, use.height, use.file, use.variables}, resources, error);
        // Copies row by row because a frame's rows are not adjacent in the wider sheet. With
        // frames 64 wide, the frame at index 2 starts at x = 128 in each row.
        for (int y = 0; y < frame.height; ++y)
            std::copy(frame.at(0, y), frame.at(0, y) + frame.width * 4, image.at(index * sheet.frameWidth, y));
        ++index;
    }
    image.markChanged();
    return image;
}

// A score of the manifest, read and checked before anything is written.
struct ScoreToPlay {
    std::string path;  // in the pack
    Score score;
};

}  // namespace

// An absolute path is taken as it stands and the folders are not searched. Otherwise the first
// folder holding the file wins, so folder order decides between two copies. The error_code
// overload makes an unreadable folder count as not found and throws nothing.
std::string findSystemFont(const std::string& file, const std::vector<std::string>& folders) {
    std::error_code error;
    if (fs::path(file).is_absolute()) return fs::is_regular_file(file, error) ? file : std::string();
    for (const auto& folder : folders) {
        fs::path candidate = fs::path(folder) / file;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
    return {};
}

engine::Bytes fragmentShaderSource(ShaderProgram program) {
    std::string source = program == ShaderProgram::GreyScale ? greyScaleShader : plainShader;
    return engine::Bytes(source.begin(), source.end());
}

// Entries are stored by key, so a later entry with the same key replaces the earlier one. The
// reward map is written empty.
engine::Bytes catalogueFile(const std::vector<CatalogueAsset>& entries) {
    engine::ValueMap games;
    for (const auto& entry : entries) games[entry.key] = entry.record;
    engine::ValueMap root;
    root["zemaad"] = std::move(games);
    root["zemaadReward"] = engine::ValueMap{};
    return engine::serializePropertyList(engine::Value(std::move(root)));
}

engine::Bytes scoreFile(const Score& score, const std::string& soundfont, std::string& error) {
    Pcm pcm = playScore(score, soundfont, error);
    // No samples means nothing to encode. The caller tells a failure from a silent score by
    // whether `error` was set.
    if (pcm.samples.empty()) return {};
    if (score.loop) return encodeVorbis(pcm);
    return encodeWav(std::vector<double>(pcm.samples.begin(), pcm.samples.end()), pcm.sampleRate);
}

engine::Value sheetPropertyList(const SheetAsset& sheet, const std::string& pictureFileName) {
    engine::ValueMap frames;
    const std::string size = "{" + text(sheet.frameWidth) + "," + text(sheet.frameHeight) + "}";
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        engine::ValueMap frame;
        // With frames of 64 by 48, the second one becomes "{{64,0},{64,48}}". Frames are stored
        // untrimmed, which is why the offset is zero and the source size equals the frame size.
        frame["frame"] = "{{" + text(static_cast<int>(i) * sheet.frameWidth) + ",0}," + size + "}";
        frame["offset"] = "{0,0}";
        frame["sourceSize"] = size;
        frames[sheet.frames[i]] = std::move(frame);
    }
    engine::ValueMap metadata;
    metadata["textureFileName"] = pictureFileName;
    metadata["size"] =
        "{" + text(sheet.frameWidth * static_cast<int>(sheet.frames.size())) + "," + text(sheet.frameHeight) + "}";
    engine::ValueMap root;
    root["frames"] = std::move(frames);
    root["metadata"] = std::move(metadata);
    return engine::Value(std::move(root));
}

// Works in two phases. The first resolves fonts, palette, compositions, scores and licences,
// gathering errors and input paths without writing. If there is no error, the second walks the
// manifest: small files are written at once, pictures are queued as jobs, catalogue entries are
// grouped by path, and music plays on its own thread. Catalogues, credits, pictures and music
// follow, in that order. Errors in the second phase do not stop it, so a failed result may still
// list written files.
PackResult writePack(const Manifest& manifest, const std::string& root, const PackOptions& options) {
    PackResult result;

    // Everything that could stop the run is checked before the first file is written.
    std::map<std::string, std::string> fontSources;
    for (const auto& asset : manifest.assets) {
        auto* font = std::get_if<FontAsset>(&asset);
        if (!font) continue;
        std::string source = findSystemFont(font->systemFont, options.fontFolders);
        if (source.empty()) result.errors.push_back("system font not found: " + font->systemFont);
        fontSources[font->path] = source;
    }
    Resources resources;
    resources.artRoot = options.artFolder;
    resources.clipartRoot = options.clipartFolder;
    resources.fontFolders = options.fontFolders;
    for (const auto& [path, source] : fontSources) resources.fonts[fileNameOf(path)] = source;
    Inputs inputs;
    std::vector<CompositionUse> uses;
    for (const auto& asset : manifest.assets)
        for (auto& use : compositionsOf(asset)) uses.push_back(std::move(use));
    // The palette is needed only when something is drawn; a pack of sounds alone works without an
    // art folder.
    if (!uses.empty()) {
        std::string palettePath = (fs::path(options.artFolder) / "palette.txt").string();
        const std::optional<std::string> paletteText = engine::readWholeText(palettePath);
        std::vector<std::string> paletteErrors;
        resources.palette = Palette::parse(paletteText.value_or(""), paletteErrors);
        for (const auto& error : paletteErrors) result.errors.push_back("palette.txt " + error);
        if (!paletteText) result.errors.push_back("the palette " + palettePath + " cannot be read");
        inputs.files.insert(palettePath);
    }
    // Layers are checked against the fonts and palette held in `resources`, so this waits until
    // both loaded without error.
    if (result.ok()) {
        // A sheet checks the same composition once per frame, so twelve frames would repeat one
        // mistake twelve times; the set lets each message through once.
        std::set<std::string> reported;
        for (const auto& use : uses)
            for (auto& error : checkComposition(use.file, use.width, use.height, use.variables, resources, inputs))
                if (reported.insert(error).second) result.errors.push_back(error);
    }
    for (const auto& [path, source] : fontSources) inputs.files.insert(source);
    std::vector<FontCredit> fontCredits;
    for (const auto& asset : manifest.assets)
        if (auto* font = std::get_if<FontAsset>(&asset)) {
            fontCredits.push_back({font->path, fontSources[font->path], font->licence});
            std::error_code error;
            if (!font->licence.empty() && !fs::is_regular_file(font->licence, error))
                result.errors.push_back("font licence not found: " + font->licence);
            if (!font->licence.empty()) inputs.files.insert(font->licence);
        }
    std::vector<ScoreToPlay> scores;
    MusicCredit musicCredit;
    for (const auto& asset : manifest.assets)
        if (auto* music = std::get_if<ScoreAsset>(&asset)) {
            std::string file = (fs::path(options.musicFolder) / music->score).string();
            const std::optional<std::string> text = engine::readWholeText(file);
            inputs.files.insert(file);
            if (!text) {
                result.errors.push_back("the score " + file + " cannot be read");
                continue;
            }
            std::vector<std::string> errors;
            Score score = parseScore(*text, errors);
            // A score with errors is still added to the list, so the soundfont below is checked in
            // the same run and all problems are reported together.
            for (const auto& error : errors) result.errors.push_back("the score " + music->score + " " + error);
            scores.push_back({music->path, std::move(score)});
            musicCredit.scores.push_back(music->score);
        }
    if (!scores.empty()) {
        std::error_code error;
        musicCredit.soundfont = options.soundfont;
        musicCredit.licenceFile = options.soundfontLicence;
        for (const auto& file : {options.soundfont, options.soundfontLicence}) {
            if (!fs::is_regular_file(file, error)) result.errors.push_back("the soundfont's file is missing: " + file);
            inputs.files.insert(file);
        }
    }
    // Filled in before the early return, so a failed run also tells which files it depends on. The
    // set has already sorted the paths and removed duplicates.
    result.inputs.assign(inputs.files.begin(), inputs.files.end());
    if (!result.ok()) return result;

    Writer write(root, result);
    // The music is played on a thread of its own while the pictures are drawn.
    std::vector<engine::Bytes> music(scores.size());
    // Belongs to the musician thread until the join; nothing on this thread may read it, or the
    // `music` slots, before then. The slots are allocated up front, so filling them never moves
    // the vector.
    std::string musicError;
    // Captures locals by reference and must be joined before this function returns; destroying a
    // thread that is still joinable ends the program.
    std::thread musician([&] {
        for (std::size_t i = 0; i < scores.size() && musicError.empty(); ++i)
            music[i] = scoreFile(scores[i].score, options.soundfont, musicError);
    });
    std::vector<ImageJob> images;
    // The job copies the asset because it runs after this call returns, and the skeleton branch
    // passes a temporary. `resources` can stay a reference, as it lives until the jobs are done.
    auto addArt = [&](const ArtAsset& art) {
        images.push_back(
            {art.path, [art, &resources](std::string& error) { return drawArt(art, resources, error); }, {}});
    };
    std::map<std::string, std::vector<CatalogueAsset>> catalogues;
    std::vector<std::string> catalogueOrder;
    for (const auto& asset : manifest.assets) {
        if (auto* art = std::get_if<ArtAsset>(&asset)) {
            addArt(*art);
        } else if (auto* f = std::get_if<FontAsset>(&asset)) {
            write.copy(f->path, fontSources[f->path]);
            if (!f->licence.empty()) {
                std::string licence = "This font, " + f->path + ", is a copy of " +
                                      fs::path(fontSources[f->path]).filename().string() +
                                      " under the SIL Open Font License 1.1. Its Debian copyright file follows.\n\n";
                licence += engine::readWholeText(f->licence).value_or("");
                write.bytes(fontLicencePath(f->path), engine::Bytes(licence.begin(), licence.end()));
            }
        } else if (auto* s = std::get_if<SoundAsset>(&asset)) {
            write.bytes(s->path, encodeWav(synthesize(s->kind)));
        } else if (std::holds_alternative<ScoreAsset>(asset)) {
            // Written once the music has played, below.
        } else if (auto* sheet = std::get_if<SheetAsset>(&asset)) {
            // Relies on filesOf listing the property list first and the picture second. The same
            // name goes into the list and the image job, so the two agree.
            std::string picture = filesOf(asset)[1];
            write.bytes(sheet->path, engine::serializePropertyList(sheetPropertyList(*sheet, fileNameOf(picture))));
            images.push_back(
                {picture,
                 [sheet = *sheet, &resources](std::string& error) { return drawSheet(sheet, resources, error); },
                 {}});
        } else if (auto* particles = std::get_if<ParticlesAsset>(&asset)) {
            write.bytes(particles->path,
                        engine::serializePropertyList(engine::ParticleDesign::burst(particles->texture).toValue()));
            // The texture goes into the folder of the particle file, which refers to it by bare
            // name.
            images.push_back(
                {folderOf(particles->path) + particles->texture,
                 [particles = *particles, &resources](std::string& error) {
                     return drawArt(
                         {particles.texture, particles.textureSize, particles.textureSize, particles.composition, {}},
                         resources, error);
                 },
                 {}});
        } else if (auto* shader = std::get_if<ShaderAsset>(&asset)) {
            write.bytes(shader->path, fragmentShaderSource(shader->program));
        } else if (auto* entry = std::get_if<CatalogueAsset>(&asset)) {
            // The test must come before the next line, whose operator[] creates the entry; the
            // other way round no path would ever be recorded.
            if (!catalogues.count(entry->path)) catalogueOrder.push_back(entry->path);
            catalogues[entry->path].push_back(*entry);
        } else if (auto* db = std::get_if<SqliteAsset>(&asset)) {
            write.emptyDatabase(db->path);
        } else if (auto* skeleton = std::get_if<SkeletonAsset>(&asset)) {
            // The three skeleton files share one base path and differ by suffix. The atlas gets
            // only the picture's file name, without its folder.
            const std::string face = skeleton->path + ".png";
            auto logo = engine::makeLogoAnimation(fileNameOf(face), skeleton->width, skeleton->height);
            std::string atlas = engine::writeAtlas(logo.atlas);
            write.bytes(skeleton->path + ".skel", engine::writeSkeleton(logo.skeleton));
            write.bytes(skeleton->path + ".atlas", engine::Bytes(atlas.begin(), atlas.end()));
            addArt({face, skeleton->width, skeleton->height, skeleton->composition, {{"title", skeleton->label}}});
        }
    }
    for (const auto& path : catalogueOrder) write.bytes(path, catalogueFile(catalogues[path]));
    // Credits cover drawings, fonts and music, so a pack with none of these gets no credits file.
    if (!uses.empty() || !fontCredits.empty() || !scores.empty()) {
        std::string credits = creditsText(inputs, fontCredits, options.clipartFolder, musicCredit);
        write.bytes(creditsFile, engine::Bytes(credits.begin(), credits.end()));
    }
    write.images(images);
    // Makes the music and its error readable on this thread; everything below depends on it.
    musician.join();
    // A playing error is reported once, against the soundfont, and the loop below then writes no
    // music at all, not even pieces that were finished.
    if (!musicError.empty()) write.fail(options.soundfont, musicError);
    for (std::size_t i = 0; i < scores.size() && musicError.empty(); ++i) {
        if (music[i].empty())
            write.fail(scores[i].path, "is silent: its score plays nothing");
        else
            write.bytes(scores[i].path, music[i]);
    }
    std::sort(result.written.begin(), result.written.end());
    return result;
}

}  // namespace assetgen
