// Props.cpp: the held props and the figures' extras, each drawn in its own frame.
#include "tools/assetgen/figures/Props.h"

#include <cmath>

namespace assetgen::figures {

namespace {

// Draws what the figures hold and the extras around them, using fixed measurements in figure
// units. drawProp switches to the prop's own frame and picks its drawing function; there the
// origin is where the hand holds it, and negative y runs towards its top. secondGrip gives points
// in that same frame, so its numbers have to follow when a prop changes shape. The extras (seat,
// bulb, snore, shock, stars, leap lines, rope) are placed by the caller in whatever frame is
// current. Within a drawing, later pieces cover the joints of earlier ones.
void highlight(const Pen& pen, double x0, double y0, double x1, double y1, double width) {
    cairo_t* cr = pen.cr;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColour(cr, {1, 1, 1}, 0.75);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A map: a pen("paper") sheet rolled at both ends, held by its right roll; a dashed route over
// green land to a red cross.
void drawMap(const Pen& pen) {
    cairo_t* cr = pen.cr;
    // The sheet runs left from the holding hand at x = 0 to x = -300, which is also where
    // secondGrip puts the other hand.
    const double w = 300, h = 220, top = -h / 2;
    cairo_move_to(cr, -w, top);
    // The top edge rises 14 near the left and dips 14 near the right. The bottom edge repeats the
    // same wave in reverse order, so the sheet looks bent but keeps its height.
    cairo_curve_to(cr, -w * 0.66, top - 14, -w * 0.33, top + 14, 0, top);
    cairo_line_to(cr, 0, top + h);
    cairo_curve_to(cr, -w * 0.33, top + h + 14, -w * 0.66, top + h - 14, -w, top + h);
    cairo_close_path(cr);
    ink(pen, pen("paper"));
    smoothShape(cr, {{-w * 0.85, top + 40},
                     {-w * 0.55, top + 30},
                     {-w * 0.45, top + 90},
                     {-w * 0.7, top + 120},
                     {-w * 0.88, top + 95}});
    setColour(cr, shade(pen("leaf"), 1.3));
    cairo_fill(cr);
    smoothShape(cr, {{-w * 0.35, top + 120}, {-w * 0.12, top + 110}, {-w * 0.1, top + 175}, {-w * 0.3, top + 190}});
    setColour(cr, shade(pen("leaf"), 1.3));
    cairo_fill(cr);
    // mountains
    cairo_move_to(cr, -w * 0.4, top + 70);
    cairo_line_to(cr, -w * 0.32, top + 38);
    cairo_line_to(cr, -w * 0.24, top + 70);
    cairo_move_to(cr, -w * 0.28, top + 70);
    cairo_line_to(cr, -w * 0.2, top + 46);
    cairo_line_to(cr, -w * 0.12, top + 70);
    line(pen, 7);
    // the route
    const double dash[] = {18, 14};
    // The round caps left by the line call above lengthen each dash by half the line width at both
    // ends: 18 + 9 = 27 drawn and 14 - 9 = 5 open.
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, -w * 0.8, top + 170);
    cairo_curve_to(cr, -w * 0.65, top + 110, -w * 0.45, top + 200, -w * 0.35, top + 150);
    cairo_curve_to(cr, -w * 0.25, top + 100, -w * 0.2, top + 130, -w * 0.17, top + 95);
    setColour(cr, pen("red"));
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    // The dash pattern stays on the context, so without this reset every later stroke would be
    // dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    // the cross
    const double cx = -w * 0.15, cy = top + 78, r = 20;
    cairo_move_to(cr, cx - r, cy - r);
    cairo_line_to(cr, cx + r, cy + r);
    cairo_move_to(cr, cx + r, cy - r);
    cairo_line_to(cr, cx - r, cy + r);
    // Both arms are stroked as one path, so no dark outline cuts through the middle of the cross.
    inkStroke(pen, pen("red"), 10);
    // the rolls
    for (double x : {-w, 0.0}) {
        // The rolls come last to hide the sheet's raw ends. Each is 34 wide with a corner radius
        // of 17, so its ends are half circles.
        roundedBox(cr, x - 17, top - 16, 34, h + 32, 17);
        ink(pen, shade(pen("paper"), 0.85));
    }
}

// The chloroform bottle: brown glass, a sand cork, a white label with a drop of the mint liquid.
void drawBottle(const Pen& pen) {
    cairo_t* cr = pen.cr;
    // The cork spans -118 to -92 and goes down first, so the neck, which starts at -95, covers its
    // lower end. drawProp pours from y = -118, so the two must change together.
    roundedBox(cr, -17, -118, 34, 26, 6);
    ink(pen, pen("sand"));
    cairo_move_to(cr, -20, -95);
    cairo_line_to(cr, -20, -72);
    cairo_curve_to(cr, -46, -62, -46, -55, -46, -40);
    cairo_line_to(cr, -46, 50);
    cairo_curve_to(cr, -46, 62, -40, 66, -28, 66);
    cairo_line_to(cr, 28, 66);
    cairo_curve_to(cr, 40, 66, 46, 62, 46, 50);
    cairo_line_to(cr, 46, -40);
    cairo_curve_to(cr, 46, -55, 46, -62, 20, -72);
    cairo_line_to(cr, 20, -95);
    cairo_close_path(cr);
    ink(pen, pen("wood"));
    roundedBox(cr, -38, -28, 76, 58, 8);
    ink(pen, pen("white"));
    cairo_move_to(cr, 0, -18);
    cairo_curve_to(cr, 8, -6, 16, 4, 16, 10);
    cairo_curve_to(cr, 16, 20, 8, 24, 0, 24);
    cairo_curve_to(cr, -8, 24, -16, 20, -16, 10);
    cairo_curve_to(cr, -16, 4, -8, -6, 0, -18);
    cairo_close_path(cr);
    setColour(cr, shade(pen("mint"), 0.8));
    cairo_fill(cr);
    highlight(pen, -32, -40, -32, 40, 9);
}

// A white cloth hanging from the corner the hand holds.
void drawCloth(const Pen& pen) {
    cairo_t* cr = pen.cr;
    cairo_move_to(cr, -10, -10);
    cairo_curve_to(cr, 30, 0, 70, 10, 95, 20);
    cairo_curve_to(cr, 100, 80, 96, 130, 100, 170);
    cairo_curve_to(cr, 80, 182, 62, 160, 44, 175);
    cairo_curve_to(cr, 26, 188, 10, 165, -8, 178);
    cairo_curve_to(cr, -14, 120, -18, 50, -10, -10);
    cairo_close_path(cr);
    ink(pen, pen("white"));
    cairo_move_to(cr, 30, 20);
    cairo_curve_to(cr, 36, 70, 30, 120, 40, 160);
    cairo_move_to(cr, 66, 30);
    cairo_curve_to(cr, 70, 70, 64, 110, 72, 150);
    // Both folds are open curves in one path, given a thinner line than the cloth's outline so
    // that they read as creases.
    line(pen, 5);
}

// The stream out of a tilted bottle's mouth, widening as it falls into a puddle on the ground,
// with drops splashing up.
void drawStream(const Pen& pen, Point mouth, double groundY) {
    cairo_t* cr = pen.cr;
    const double fall = groundY - mouth.y;
    // The stream ends 28 above the ground, so with a shorter fall its end would lie above its
    // start. This also covers a mouth at or below the ground.
    if (fall <= 20) return;
    // The puddle reaches from 70 to 10 above groundY, so with half its outline it still stays
    // above the ground. The stream ends inside it and is drawn over it, hiding the puddle's rim
    // where they meet.
    ellipse(cr, mouth.x, groundY - 40, 170, 30);
    ink(pen, pen("mint"));
    cairo_move_to(cr, mouth.x - 16, mouth.y);
    cairo_curve_to(cr, mouth.x - 40, mouth.y + fall * 0.3, mouth.x - 14, mouth.y + fall * 0.7, mouth.x - 30,
                   groundY - 28);
    cairo_line_to(cr, mouth.x + 32, groundY - 28);
    cairo_curve_to(cr, mouth.x + 22, mouth.y + fall * 0.7, mouth.x + 30, mouth.y + fall * 0.3, mouth.x + 16, mouth.y);
    cairo_close_path(cr);
    ink(pen, pen("mint"));
    highlight(pen, mouth.x - 4, mouth.y + 30, mouth.x - 8, groundY - 60, 8);
    // The step of 2 skips 0, giving a pair of drops on each side and none in the stream itself.
    for (int i = -1; i <= 1; i += 2) {
        ellipse(cr, mouth.x + i * 80, groundY - 70, 16, 20);
        ink(pen, pen("mint"));
        ellipse(cr, mouth.x + i * 135, groundY - 48, 11, 14);
        ink(pen, pen("mint"));
    }
}

// A test tube of green brew, with bubbles and a shine.
void drawTestTube(const Pen& pen) {
    cairo_t* cr = pen.cr;
    // The tube is needed twice: closed and filled as glass behind the brew, then open and stroked
    // over it, so that the outline covers the brew's edges.
    auto tube = [cr] {
        cairo_move_to(cr, -24, -95);
        cairo_line_to(cr, -24, 70);
        // Going from pi down to 0 passes through the bottom, as y grows downwards. A plain
        // cairo_arc between these angles would bulge up into the tube instead.
        cairo_arc_negative(cr, 0, 70, 24, M_PI, 0);
        cairo_line_to(cr, 24, -95);
    };
    tube();
    cairo_close_path(cr);
    setColour(cr, pen("glass"));
    cairo_fill(cr);
    cairo_move_to(cr, -24, -5);
    cairo_curve_to(cr, -8, -12, 8, 2, 24, -5);
    cairo_line_to(cr, 24, 70);
    // The brew's path arrives at the right wall, so the same round bottom is followed here with
    // rising angles from 0 to pi.
    cairo_arc(cr, 0, 70, 24, 0, M_PI);
    cairo_close_path(cr);
    setColour(cr, pen("leaf-light"));
    cairo_fill(cr);
    for (auto b : {Point{-6, 30}, Point{8, 55}, Point{2, 10}, Point{-4, 75}}) {
        ellipse(cr, b.x, b.y, 7, 7);
        setColour(cr, shade(pen("leaf-light"), 1.5));
        cairo_fill(cr);
    }
    highlight(pen, -12, -80, -12, 50, 7);
    tube();
    line(pen, outlineWidth);
    // The rim spans -108 to -90 and so covers the open ends of the walls at -95.
    roundedBox(cr, -32, -108, 64, 18, 8);
    ink(pen, pen("glass"));
}

void drawApple(const Pen& pen, bool bitten) {
    cairo_t* cr = pen.cr;
    smoothShape(
        cr,
        {{0, -42}, {36, -56}, {58, -20}, {52, 30}, {22, 58}, {0, 50}, {-22, 58}, {-52, 30}, {-58, -20}, {-36, -56}});
    ink(pen, pen("red"));
    // The bite is painted over the finished apple, outline included, rather than cut out of its
    // shape. Stem and leaf follow in both cases.
    if (bitten) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 58, -18, 26, 0, 2 * M_PI);
        setColour(cr, pen("cream"));
        cairo_fill_preserve(cr);
        line(pen, outlineWidth * 0.7);
    }
    highlight(pen, -32, -22, -26, 10, 10);
    cairo_move_to(cr, 0, -42);
    cairo_curve_to(cr, 2, -60, 6, -70, 12, -78);
    inkStroke(pen, pen("wood"), 7);
    smoothShape(cr, {{8, -62}, {30, -82}, {54, -80}, {36, -60}});
    ink(pen, pen("leaf"));
}

// A round-point shovel: a D handle on top, the shaft through the hand, the blade below.
void drawShovel(const Pen& pen) {
    cairo_t* cr = pen.cr;
    cairo_move_to(cr, 0, -300);
    cairo_line_to(cr, 0, 170);
    inkStroke(pen, pen("wood"), 22);
    cairo_move_to(cr, -28, -300);
    cairo_line_to(cr, 28, -300);
    inkStroke(pen, pen("wood"), 18);
    cairo_move_to(cr, -24, -300);
    cairo_line_to(cr, -14, -262);
    cairo_move_to(cr, 24, -300);
    cairo_line_to(cr, 14, -262);
    // The two struts slant from the handle's ends to the shaft at -262. The gap they enclose is
    // where secondGrip places the other hand, at -270.
    inkStroke(pen, pen("wood"), 12);
    // The blade's upper edge bulges to about 157 at the middle, so it covers the shaft's end at
    // 170.
    cairo_move_to(cr, -50, 165);
    cairo_curve_to(cr, -52, 230, -40, 300, 0, 340);
    cairo_curve_to(cr, 40, 300, 52, 230, 50, 165);
    cairo_curve_to(cr, 20, 155, -20, 155, -50, 165);
    cairo_close_path(cr);
    ink(pen, pen("grey-light"));
    highlight(pen, -26, 185, -20, 270, 9);
}

// A spear: a long shaft, a pen("stone") head bound on, a red tassel.
void drawSpear(const Pen& pen) {
    cairo_t* cr = pen.cr;
    cairo_move_to(cr, 0, -470);
    cairo_line_to(cr, 0, 300);
    inkStroke(pen, pen("wood"), 20);
    cairo_move_to(cr, 0, -590);
    cairo_curve_to(cr, 26, -540, 30, -500, 22, -470);
    cairo_line_to(cr, -22, -470);
    cairo_curve_to(cr, -30, -500, -26, -540, 0, -590);
    cairo_close_path(cr);
    ink(pen, pen("stone"));
    // The binding spans -478 to -438 and hides the seam at -470 where shaft and head meet. The
    // tassel then starts at -440, under its lower edge.
    roundedBox(cr, -16, -478, 32, 40, 6);
    ink(pen, pen("sand-dark"));
    smoothShape(cr, {{-10, -440}, {10, -440}, {24, -380}, {0, -395}, {-24, -380}});
    ink(pen, pen("red"));
}

// A knobbly wooden club, held at its thin end.
void drawClub(const Pen& pen) {
    cairo_t* cr = pen.cr;
    smoothShape(
        cr,
        {{-14, 60}, {14, 60}, {22, -120}, {48, -220}, {40, -300}, {0, -330}, {-40, -300}, {-46, -220}, {-22, -120}});
    ink(pen, pen("wood"));
    // The knots are a darker wood without an outline, so they look like marks on the club and not
    // like separate parts.
    for (auto k : {Point{-30, -250}, Point{28, -200}, Point{-6, -290}}) {
        ellipse(cr, k.x, k.y, 9, 9);
        setColour(cr, shade(pen("wood"), 0.75));
        cairo_fill(cr);
    }
}

// A dinosaur egg, cream with green spots.
void drawEgg(const Pen& pen) {
    cairo_t* cr = pen.cr;
    smoothShape(cr, {{0, -110}, {55, -70}, {70, 10}, {45, 70}, {0, 82}, {-45, 70}, {-70, 10}, {-55, -70}});
    ink(pen, pen("egg"));
    for (auto s : {Point{-30, -40}, Point{22, -60}, Point{30, 20}, Point{-20, 40}, Point{-45, 0}}) {
        ellipse(cr, s.x, s.y, 14, 11);
        setColour(cr, pen("egg-spot"));
        cairo_fill(cr);
    }
    highlight(pen, -36, -52, -42, -10, 10);
}

void drawMagnifier(const Pen& pen) {
    cairo_t* cr = pen.cr;
    cairo_move_to(cr, 0, 50);
    cairo_line_to(cr, 0, -55);
    inkStroke(pen, pen("wood"), 26);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, -120, 62, 0, 2 * M_PI);
    setColour(cr, pen("glass"), 0.8);
    cairo_fill_preserve(cr);
    line(pen, outlineWidth);
    // The line call used up the first circle, so it is built again for the metal ring. At 14 + 2 *
    // 11 = 36 wide, the ring also covers the handle's upper end.
    cairo_arc(cr, 0, -120, 62, 0, 2 * M_PI);
    inkStroke(pen, pen("grey-light"), 14);
    highlight(pen, -26, -140, -12, -158, 9);
}

// A ripe banana held by its stalk end, curving up and forward, with a strip of peel hanging
// from the bite at its top.
void drawBanana(const Pen& pen) {
    cairo_t* cr = pen.cr;
    cairo_move_to(cr, -20, 40);
    cairo_curve_to(cr, -70, -60, -30, -190, 50, -250);
    cairo_curve_to(cr, 66, -258, 80, -248, 74, -228);
    cairo_curve_to(cr, 20, -170, 0, -70, 36, 34);
    cairo_close_path(cr);
    ink(pen, pen("sun"));
    cairo_move_to(cr, -10, 0);
    cairo_curve_to(cr, -34, -80, -6, -170, 44, -222);
    inkStroke(pen, shade(pen("sun"), 1.35), 10);
    // The stalk is drawn after the fruit, so it covers the blunt lower end of the curve.
    roundedBox(cr, -22, 30, 52, 34, 8);
    ink(pen, pen("wood"));
    smoothShape(cr, {{60, -236}, {100, -216}, {112, -150}, {88, -170}, {70, -206}});
    ink(pen, pen("gold"));
}

// The freeze gun, pointing forward from the hand that holds its grip: an ice-blue body, rings
// round the barrel and a frosty glow at its mouth.
void drawFreezeGun(const Pen& pen) {
    cairo_t* cr = pen.cr;
    // The grip goes down first and reaches up to -24, so the body, whose lower edge is at -16,
    // overlaps it without a visible seam.
    roundedBox(cr, -18, -24, 36, 90, 12);
    ink(pen, pen("grey-dark"));
    roundedBox(cr, -44, -80, 164, 64, 24);
    ink(pen, pen("ice-dark"));
    roundedBox(cr, 110, -66, 62, 36, 12);
    ink(pen, pen("ice"));
    // The rings span -76 to -20 and the barrel only -66 to -30, so they stand out 10 on both
    // sides.
    for (double x : {122.0, 148.0}) {
        roundedBox(cr, x, -76, 14, 56, 6);
        ink(pen, pen("blue"));
    }
    ellipse(cr, 180, -48, 20, 24);
    ink(pen, pen("white"));
    highlight(pen, -26, -64, 90, -64, 10);
}

void star(const Pen& pen, double x, double y, double r) {
    cairo_t* cr = pen.cr;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart and starting straight up, alternate between r and 0.45 r,
        // which makes five points. With r = 30 the inner corners lie at 13.5.
        double a = -M_PI / 2 + i * M_PI / 5, d = i % 2 == 0 ? r : r * 0.45;
        if (i == 0)
            cairo_move_to(cr, x + d * std::cos(a), y + d * std::sin(a));
        else
            cairo_line_to(cr, x + d * std::cos(a), y + d * std::sin(a));
    }
    cairo_close_path(cr);
    ink(pen, pen("sun"));
}

}  // namespace

// Gives the point for the other hand on props held with both, in the frame drawProp uses. All
// other props return the origin, so a caller cannot tell them apart from a real grip there.
Point secondGrip(Prop prop) {
    switch (prop) {
        case Prop::Map:
            return {-300, 0};
        case Prop::Shovel:
            return {0, -270};
        case Prop::Spear:
            return {0, 180};
        case Prop::Egg:
            // This is the leftmost point of the egg's outline, so the hand rests on the shell.
            return {-70, 10};
        default:
            return {0, 0};
    }
}

void drawProp(const Pen& pen, const cairo_matrix_t& base, const cairo_matrix_t& frame, Prop prop, double groundY) {
    cairo_t* cr = pen.cr;
    // The context is not saved here, so a caller that needs its own matrix afterwards has to set
    // it again.
    useFrame(cr, base, frame);
    switch (prop) {
        case Prop::None:
            break;
        case Prop::Map:
            drawMap(pen);
            break;
        case Prop::Bottle:
            drawBottle(pen);
            break;
        case Prop::Cloth:
            drawCloth(pen);
            break;
        case Prop::PouringBottle:
            // The stream must fall straight down however the bottle is tilted, so it is drawn in
            // the base frame, with the bottle's mouth converted into it. The bottle follows in its
            // own frame and covers the start of the stream.
            cairo_set_matrix(cr, &base);
            drawStream(pen, pointOf(frame, 0, -118), groundY);
            useFrame(cr, base, frame);
            drawBottle(pen);
            break;
        case Prop::TestTube:
            drawTestTube(pen);
            break;
        case Prop::Apple:
            drawApple(pen, false);
            break;
        case Prop::BittenApple:
            drawApple(pen, true);
            break;
        case Prop::Shovel:
            drawShovel(pen);
            break;
        case Prop::Spear:
            drawSpear(pen);
            break;
        case Prop::Club:
            drawClub(pen);
            break;
        case Prop::Egg:
            drawEgg(pen);
            break;
        case Prop::Magnifier:
            drawMagnifier(pen);
            break;
        case Prop::Banana:
            drawBanana(pen);
            break;
        case Prop::FreezeGun:
            drawFreezeGun(pen);
            break;
    }
}

void drawSeat(const Pen& pen, double x, double y, double groundY) {
    cairo_t* cr = pen.cr;
    // (x, y) is the top of the seat. The sides bulge at about half of h, so the stone grows with
    // the height of the sitter, while its width stays fixed.
    const double h = groundY - y;
    smoothShape(cr, {{x - 150, groundY},
                     {x - 170, groundY - h * 0.5},
                     {x - 110, y + 6},
                     {x + 10, y - 4},
                     {x + 120, y + 14},
                     {x + 165, groundY - h * 0.45},
                     {x + 150, groundY}});
    ink(pen, pen("stone"));
    cairo_move_to(cr, x - 90, y + 40);
    cairo_curve_to(cr, x - 40, y + 30, x + 20, y + 36, x + 80, y + 48);
    setColour(cr, shade(pen("stone"), 1.25));
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 60, groundY - 20);
    cairo_curve_to(cr, x + 80, groundY - 50, x + 100, groundY - 60, x + 120, groundY - 60);
    line(pen, 6);
}

void drawBulb(const Pen& pen, double x, double y, double size) {
    cairo_t* cr = pen.cr;
    const double r = size * 0.5;
    for (int i = 0; i < 8; ++i) {
        // Eight rays in steps of pi / 7 run from straight left over the top to straight right,
        // leaving the side with the socket free.
        double a = -M_PI + i * M_PI / 7;
        cairo_move_to(cr, x + std::cos(a) * r * 1.35, y + std::sin(a) * r * 1.35);
        cairo_line_to(cr, x + std::cos(a) * r * 1.75, y + std::sin(a) * r * 1.75);
    }
    inkStroke(pen, pen("sun"), 10);
    cairo_new_sub_path(cr);
    // The arc runs from 140.4 to 399.6 degrees over the top and leaves about 101 degrees open at
    // the bottom. The two lines after it close that gap as the neck.
    cairo_arc(cr, x, y, r, M_PI * 0.78, M_PI * 2.22);
    cairo_line_to(cr, x + r * 0.42, y + r * 1.15);
    cairo_line_to(cr, x - r * 0.42, y + r * 1.15);
    cairo_close_path(cr);
    ink(pen, pen("sun"));
    cairo_move_to(cr, x - r * 0.3, y + r * 0.5);
    cairo_line_to(cr, x - r * 0.15, y - r * 0.1);
    cairo_line_to(cr, x, y + r * 0.3);
    cairo_line_to(cr, x + r * 0.15, y - r * 0.1);
    cairo_line_to(cr, x + r * 0.3, y + r * 0.5);
    line(pen, 6);
    // The socket starts at 1.12 r, slightly above the neck's end at 1.15 r, and so covers its
    // edge.
    roundedBox(cr, x - r * 0.46, y + r * 1.12, r * 0.92, r * 0.55, r * 0.12);
    ink(pen, pen("grey-light"));
    highlight(pen, x - r * 0.55, y - r * 0.2, x - r * 0.3, y - r * 0.6, 9);
}

void drawSnore(const Pen& pen, double x, double y) {
    cairo_t* cr = pen.cr;
    double size = 34;
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, x - size * 0.5, y - size * 0.5);
        cairo_line_to(cr, x + size * 0.5, y - size * 0.5);
        cairo_line_to(cr, x - size * 0.5, y + size * 0.5);
        cairo_line_to(cr, x + size * 0.5, y + size * 0.5);
        inkStroke(pen, pen("sky-light"), size * 0.28);
        // The step uses the current letter's size before it grows: after the first Z of 34, the
        // next is 40.8 right, 47.6 up and 45.9 large.
        x += size * 1.2;
        y -= size * 1.4;
        size *= 1.35;
    }
}

void drawShock(const Pen& pen, double x, double y, double r) {
    cairo_t* cr = pen.cr;
    // Angles are in degrees, and negative ones lie above the head. The dashes are symmetric about
    // -90 and reach from 1.25 r to 1.55 r, clear of a head of radius r.
    for (double a : {-150.0, -125.0, -100.0, -80.0, -55.0, -30.0}) {
        double t = a * M_PI / 180;
        cairo_move_to(cr, x + std::cos(t) * r * 1.25, y + std::sin(t) * r * 1.25);
        cairo_line_to(cr, x + std::cos(t) * r * 1.55, y + std::sin(t) * r * 1.55);
    }
    line(pen, 12);
    for (auto d : {Point{-1.2, -0.3}, Point{1.25, -0.15}}) {
        double dx = x + d.x * r, dy = y + d.y * r;
        // The drops are placed by r but have a fixed size, 30 above and 12 below their centre.
        cairo_move_to(cr, dx, dy - 30);
        cairo_curve_to(cr, dx + 16, dy - 6, dx + 16, dy + 12, dx, dy + 12);
        cairo_curve_to(cr, dx - 16, dy + 12, dx - 16, dy - 6, dx, dy - 30);
        cairo_close_path(cr);
        ink(pen, pen("sky"));
    }
}

void drawStars(const Pen& pen, double x, double y, double r) {
    cairo_t* cr = pen.cr;
    cairo_save(cr);
    // The ring is drawn before the stars so that they sit on top of it. Its centre is just above
    // the head's top edge, 1.05 r up.
    ellipse(cr, x, y - r * 1.05, r * 1.15, r * 0.32);
    setColour(cr, pen("sun"), 0.9);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_restore(cr);
    star(pen, x - r * 1.05, y - r * 1.0, 30);
    star(pen, x + r * 0.2, y - r * 1.35, 26);
    star(pen, x + r * 1.1, y - r * 1.05, 32);
}

void drawLeap(const Pen& pen, double x, double y, double gap) {
    cairo_t* cr = pen.cr;
    const double from = y + 20, to = y + std::min(110.0, gap * 0.7);
    // The lines cover up to 70% of the gap, at most 110 down. A gap of 60 gives 42 - 20 = 22 and
    // draws nothing; a gap of 100 gives 50. The outer two lines are 25 shorter than the middle
    // one, so below that limit they would turn upside down.
    if (to - from < 25) return;
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, x + i * 60 - 20, from + std::abs(i) * 10);
        cairo_line_to(cr, x + i * 75 - 30, to - std::abs(i) * 15);
    }
    line(pen, 10);
}

void drawRope(const Pen& pen, const Build& b) {
    cairo_t* cr = pen.cr;
    // The two turns lie at 42% and 68% of the torso's length above the frame's origin. They run
    // past the chest on both sides and sag in the middle, so they seem to wrap round it.
    for (double at : {0.42, 0.68}) {
        double y = -b.torso * at;
        cairo_move_to(cr, -b.chest * 1.45, y - 14);
        cairo_curve_to(cr, -b.chest * 0.5, y + 12, b.chest * 0.5, y + 12, b.chest * 1.55, y - 14);
        inkStroke(pen, pen("sand-dark"), 22);
    }
    // The knot comes last, on the front between the two turns, and is sized from the build so that
    // it keeps its place on either body.
    smoothShape(cr, {{b.chest * 0.9, -b.torso * 0.6},
                     {b.chest * 1.15, -b.torso * 0.52},
                     {b.chest * 1.0, -b.torso * 0.42},
                     {b.chest * 0.8, -b.torso * 0.5}});
    ink(pen, pen("sand-dark"));
}

}  // namespace assetgen::figures
