// Vorbis.cpp: libvorbis's encoder into Ogg pages, and vorbisfile reading from memory.
#include "tools/assetgen/Vorbis.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace assetgen {

namespace {

// Turns interleaved float samples into an Ogg Vorbis byte buffer and back, wholly in memory.
// Encoding feeds blocks of samples to libvorbis's analysis, hands the resulting packets to an Ogg
// stream and copies the finished pages to the output. Decoding gives vorbisfile callbacks over a
// cursor into the caller's bytes and pulls float blocks until the stream ends. Failure shows in
// the result: an empty buffer from the encoder when its setup is refused, no value from the
// decoder.
constexpr float quality = 0.3f;
// The Ogg stream's serial number, fixed so the bytes are the same every run.
constexpr int streamSerial = 0x54656C6C;
constexpr int framesPerBlock = 4096;

// libogg lends a page's header and body from the stream's own storage, so both are copied before
// the next call on the stream can reuse it.
void append(engine::Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A borrowed buffer and a read position that stays within 0..size: reads are clamped and seeks
// outside are refused.
struct Reading {
    const engine::Bytes* bytes;
    std::size_t at = 0;
};

std::size_t readMemory(void* into, std::size_t size, std::size_t count, void* source) {
    auto* reading = static_cast<Reading*>(source);
    // Because at never passes the size, the subtraction can't wrap. With 100 bytes and at = 90, a
    // request for 64 copies 10, and the next one returns 0.
    std::size_t n = std::min(size * count, reading->bytes->size() - reading->at);
    std::memcpy(into, reading->bytes->data() + reading->at, n);
    reading->at += n;
    return size ? n / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* reading = static_cast<Reading*>(source);
    auto size = static_cast<ogg_int64_t>(reading->bytes->size());
    // An offset of -10 from the current position 40 gives 30. A target equal to the size is
    // allowed, which is how a caller finds the length.
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reading->at) : size;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    reading->at = static_cast<std::size_t>(target);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<Reading*>(source)->at); }

}  // namespace

engine::Bytes encodeVorbis(const Pcm& pcm) {
    engine::Bytes out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, streamSerial);

    ogg_packet header, commentHeader, codeHeader;
    // A Vorbis stream must open with these three packets in this order, before any audio.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // The headers end a page of their own, so the audio starts on a fresh one.
    while (ogg_stream_flush(&stream, &page) != 0) append(out, page);

    const std::size_t frames = pcm.frames();
    const auto channels = static_cast<std::size_t>(pcm.channels);
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        // An empty write tells the encoder the stream is over.
        std::size_t count = std::min<std::size_t>(framesPerBlock, frames - done);
        // The buffer holds one float array per channel, so the interleaved samples are split here.
        // For 10000 frames the counts run 4096, 4096, 1808 and then 0.
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t c = 0; c < channels; ++c) buffer[c][i] = pcm.samples[(done + i) * channels + c];
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        done += count;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append(out, page);
                ended = ended || ogg_page_eos(&page);
            }
        }
        // A partly filled last page is held back by pageout, so it is flushed here, and the loop
        // is sure to end.
        if (count == 0) {
            while (ogg_stream_flush(&stream, &page) != 0) append(out, page);
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::optional<Pcm> decodeVorbis(const engine::Bytes& bytes) {
    Reading reading{&bytes};
    OggVorbis_File file;
    ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    if (ov_open_callbacks(&reading, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
    vorbis_info* info = ov_info(&file, -1);
    Pcm pcm;
    pcm.sampleRate = static_cast<int>(info->rate);
    pcm.channels = info->channels;
    bool ok = true;
    while (true) {
        float** channels = nullptr;
        int section = 0;
        long count = ov_read_float(&file, &channels, framesPerBlock, &section);
        if (count == 0) break;
        // A negative count is a decoding error; it discards the samples already gathered too.
        if (count < 0) {
            ok = false;
            break;
        }
        for (long i = 0; i < count; ++i)
            for (int c = 0; c < pcm.channels; ++c) pcm.samples.push_back(channels[c][i]);
    }
    ov_clear(&file);
    if (!ok) return std::nullopt;
    return pcm;
}

}  // namespace assetgen
