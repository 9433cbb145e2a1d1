// make_icons DIR: draws the two demos' menu icons into DIR, in the hicolor
// theme's layout (DIR/SIZExSIZE/apps/DEMO.png) and sizes; make_icons
// --windows DIR draws the same pictures as DIR/DEMO.ico, at the sizes
// Windows shows a program's icon at. tumblebox's shows
// its white floor on black with the model's own texture atlas on it;
// spiralgrove's, three twisting trees of seven triangles and the yellow
// cross at the origin.
#include "pincho_atlas.h"
#include "png_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr std::array<int, 8> kIconSizesPx{16, 22, 24, 32, 48, 64, 128, 256};
// Explorer's small and large icons, the taskbar's, the title bar's, and its
// largest view.
constexpr std::array<int, 5> kWindowsIconSizesPx{16, 24, 32, 48, 256};
// Samples per pixel along each axis, for smooth edges.
constexpr int kSamplesPerAxis = 4;
// Both icons sit on a black square with rounded corners, as the demos'
// pictures sit on black; radius and margin as fractions of the icon.
constexpr double kBackdropMargin = 0.04;
constexpr double kBackdropCornerRadius = 0.14;

constexpr int kExitUsage = 2;
constexpr int kExitWriteFailed = 1;

struct Point {
    double x;  // across, 0 at the left edge and 1 at the right
    double y;  // down, 0 at the top edge and 1 at the bottom
};

struct Colour {
    double red;  // 0…1
    double green;
    double blue;
};

// A shape of the picture: whether a point lies inside it, and its colour there.
struct Shape {
    std::function<bool(Point)> contains;
    std::function<Colour(Point)> paint;
};

Colour fromRgb(pinchos::Rgb rgb) { return {rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0}; }

std::function<Colour(Point)> flat(Colour colour) {
    return [colour](Point) { return colour; };
}

// Inside a convex polygon given in either winding.
bool insideConvex(const std::vector<Point>& corners, Point p) {
    bool anyNegative = false;
    bool anyPositive = false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point a = corners[i];
        const Point b = corners[(i + 1) % corners.size()];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        anyNegative = anyNegative || cross < 0.0;
        anyPositive = anyPositive || cross > 0.0;
    }
    return !(anyNegative && anyPositive);
}

Shape polygon(std::vector<Point> corners, std::function<Colour(Point)> paint) {
    return {[corners](Point p) { return insideConvex(corners, p); }, std::move(paint)};
}

Shape backdrop() {
    const auto contains = [](Point p) {
        const double low = kBackdropMargin + kBackdropCornerRadius;
        const double high = 1.0 - low;
        const double dx = std::max({low - p.x, 0.0, p.x - high});
        const double dy = std::max({low - p.y, 0.0, p.y - high});
        return std::hypot(dx, dy) <= kBackdropCornerRadius && p.x >= kBackdropMargin &&
               p.x <= 1.0 - kBackdropMargin && p.y >= kBackdropMargin && p.y <= 1.0 - kBackdropMargin;
    };
    return {contains, flat({0.0, 0.0, 0.0})};
}

// The texture's colour at (u, v), both 0…1, v up as in the texture.
Colour atlasColour(double u, double v) {
    const int x = std::clamp(static_cast<int>(u * pinchos::kTextureSizePx), 0, pinchos::kTextureSizePx - 1);
    const int y = std::clamp(static_cast<int>(v * pinchos::kTextureSizePx), 0, pinchos::kTextureSizePx - 1);
    for (const pinchos::RegionPaint& paint : pinchos::kRegionPaints) {
        const pinchos::PixelRect& area = paint.area;
        if (x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1) return fromRgb(paint.colour);
    }
    return {0.0, 0.0, 0.0};
}

// The floor as the fixed camera sees it, a wide diamond, and above it the
// model: a square tilted on the floor, painted with the texture atlas.
constexpr double kModelTilt = 0.5;  // radians the model's square is turned
constexpr double kModelHalfSide = 0.2;
constexpr Point kModelCentre{0.5, 0.42};

std::vector<Shape> tumbleboxIcon() {
    const auto toAtlas = [](Point p) {
        const double dx = p.x - kModelCentre.x;
        const double dy = p.y - kModelCentre.y;
        const double u = (dx * std::cos(kModelTilt) + dy * std::sin(kModelTilt)) / (2 * kModelHalfSide) + 0.5;
        const double v = (dx * std::sin(kModelTilt) - dy * std::cos(kModelTilt)) / (2 * kModelHalfSide) + 0.5;
        return atlasColour(u, v);
    };
    std::vector<Point> model;
    for (const auto& [across, down] : std::array<std::array<double, 2>, 4>{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}) {
        const double dx = across * kModelHalfSide;
        const double dy = down * kModelHalfSide;
        model.push_back({kModelCentre.x + dx * std::cos(kModelTilt) - dy * std::sin(kModelTilt),
                         kModelCentre.y + dx * std::sin(kModelTilt) + dy * std::cos(kModelTilt)});
    }
    return {backdrop(),
            polygon({{0.1, 0.66}, {0.5, 0.5}, {0.9, 0.66}, {0.5, 0.88}}, flat({1.0, 1.0, 1.0})),
            polygon(model, toAtlas)};
}

// A tree of seven stacked triangles, each turned further about the trunk,
// which shows as a narrower or wider triangle.
void addTree(std::vector<Shape>& shapes, Point base, double height, double halfWidth, double twist, Colour colour) {
    constexpr int kTriangles = 7;
    const double step = height / kTriangles;
    for (int i = 0; i < kTriangles; ++i) {
        const double bottom = base.y - i * step;
        const double top = bottom - 2.0 * step;
        const double width = halfWidth * (1.0 - 0.1 * i) * std::fabs(std::cos(twist * i));
        const double shade = 0.65 + 0.35 * (i % 2);
        shapes.push_back(polygon({{base.x - width, bottom}, {base.x + width, bottom}, {base.x, top}},
                                 flat({colour.red * shade, colour.green * shade, colour.blue * shade})));
    }
}

std::vector<Shape> spiralgroveIcon() {
    std::vector<Shape> shapes{backdrop()};
    const Colour yellow{1.0, 1.0, 0.0};
    constexpr double kCrossArm = 0.07;
    constexpr double kCrossThickness = 0.02;
    constexpr Point kCross{0.5, 0.86};
    shapes.push_back(polygon({{kCross.x - kCrossArm, kCross.y - kCrossThickness}, {kCross.x + kCrossArm, kCross.y - kCrossThickness},
                              {kCross.x + kCrossArm, kCross.y + kCrossThickness}, {kCross.x - kCrossArm, kCross.y + kCrossThickness}},
                             flat(yellow)));
    shapes.push_back(polygon({{kCross.x - kCrossThickness, kCross.y - kCrossArm}, {kCross.x + kCrossThickness, kCross.y - kCrossArm},
                              {kCross.x + kCrossThickness, kCross.y + kCrossArm}, {kCross.x - kCrossThickness, kCross.y + kCrossArm}},
                             flat(yellow)));
    addTree(shapes, {0.24, 0.72}, 0.42, 0.13, 0.35, {0.2, 0.9, 0.3});
    addTree(shapes, {0.76, 0.70}, 0.40, 0.13, 0.5, {0.3, 0.7, 1.0});
    addTree(shapes, {0.5, 0.8}, 0.62, 0.18, 0.25, {1.0, 0.3, 0.8});
    return shapes;
}

// Paints the shapes in order, later ones over earlier ones; the alpha is the
// share of samples any shape covers.
png_file::Image drawIcon(const std::vector<Shape>& shapes, int size) {
    png_file::Image image = png_file::blankImage(size, size, png_file::kRgbaChannels);
    constexpr int kSamples = kSamplesPerAxis * kSamplesPerAxis;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            Colour sum{0.0, 0.0, 0.0};
            int covered = 0;
            for (int sample = 0; sample < kSamples; ++sample) {
                const Point p{(column + (sample % kSamplesPerAxis + 0.5) / kSamplesPerAxis) / size,
                              (row + (sample / kSamplesPerAxis + 0.5) / kSamplesPerAxis) / size};
                const Shape* top = nullptr;
                for (const Shape& shape : shapes) {
                    if (shape.contains(p)) top = &shape;
                }
                if (!top) continue;
                const Colour colour = top->paint(p);
                sum = {sum.red + colour.red, sum.green + colour.green, sum.blue + colour.blue};
                ++covered;
            }
            std::uint8_t* pixel = png_file::pixelAt(image, column, row);
            const double scale = covered > 0 ? 255.0 / covered : 0.0;
            pixel[0] = static_cast<std::uint8_t>(std::lround(sum.red * scale));
            pixel[1] = static_cast<std::uint8_t>(std::lround(sum.green * scale));
            pixel[2] = static_cast<std::uint8_t>(std::lround(sum.blue * scale));
            pixel[3] = static_cast<std::uint8_t>(std::lround(255.0 * covered / kSamples));
        }
    }
    return image;
}

// ---- Windows' .ico ----
// An icon directory, then each size as a 32-bit device-independent bitmap
// (rows from the bottom, blue-green-red-alpha, twice the height to count
// the mask) followed by its 1-bit mask, set where the pixel is transparent
// for what draws without alpha. Every Windows since XP reads these.
using Bytes = std::vector<std::uint8_t>;

void putLittleEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr int kIconDirBytes = 6;
constexpr int kIconEntryBytes = 16;
constexpr int kBitmapHeaderBytes = 40;
constexpr int kIconBitsPerPixel = 32;
constexpr std::uint16_t kIconResourceType = 1;
constexpr int kLargestByteSize = 255;  // an entry's width and height fields; 0 stands for 256

int maskRowBytes(int size) { return (size + 31) / 32 * 4; }

Bytes iconBitmap(const png_file::Image& image) {
    const int size = image.width;
    Bytes out;
    putLittleEndian(out, kBitmapHeaderBytes, 4);
    putLittleEndian(out, static_cast<std::uint32_t>(size), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(2 * size), 4);  // the colours and the mask
    putLittleEndian(out, 1, 2);                                      // planes
    putLittleEndian(out, kIconBitsPerPixel, 2);
    putLittleEndian(out, 0, 4);  // no compression
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(size) * size * 4;
    const std::uint32_t maskBytes = static_cast<std::uint32_t>(maskRowBytes(size)) * size;
    putLittleEndian(out, pixelBytes + maskBytes, 4);
    for (int unused = 0; unused < 4; ++unused) putLittleEndian(out, 0, 4);  // resolution, palette
    for (int row = size - 1; row >= 0; --row) {
        for (int column = 0; column < size; ++column) {
            const std::uint8_t* pixel = png_file::pixelAt(image, column, row);
            out.insert(out.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
        }
    }
    for (int row = size - 1; row >= 0; --row) {
        Bytes mask(maskRowBytes(size), 0);
        for (int column = 0; column < size; ++column) {
            if (png_file::pixelAt(image, column, row)[3] == 0) mask[column / 8] |= 0x80 >> (column % 8);
        }
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

Bytes iconFile(const std::vector<Shape>& shapes) {
    std::vector<Bytes> bitmaps;
    for (const int size : kWindowsIconSizesPx) bitmaps.push_back(iconBitmap(drawIcon(shapes, size)));
    Bytes out;
    putLittleEndian(out, 0, 2);
    putLittleEndian(out, kIconResourceType, 2);
    putLittleEndian(out, static_cast<std::uint32_t>(bitmaps.size()), 2);
    std::uint32_t offset = kIconDirBytes + kIconEntryBytes * static_cast<std::uint32_t>(bitmaps.size());
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        const int size = kWindowsIconSizesPx[i];
        const std::uint32_t side = size > kLargestByteSize ? 0 : static_cast<std::uint32_t>(size);
        putLittleEndian(out, side, 1);
        putLittleEndian(out, side, 1);
        putLittleEndian(out, 0, 1);  // no palette
        putLittleEndian(out, 0, 1);
        putLittleEndian(out, 1, 2);  // planes
        putLittleEndian(out, kIconBitsPerPixel, 2);
        putLittleEndian(out, static_cast<std::uint32_t>(bitmaps[i].size()), 4);
        putLittleEndian(out, offset, 4);
        offset += static_cast<std::uint32_t>(bitmaps[i].size());
    }
    for (const Bytes& bitmap : bitmaps) out.insert(out.end(), bitmap.begin(), bitmap.end());
    return out;
}

bool writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (file) return true;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool windows = argc == 3 && std::strcmp(argv[1], "--windows") == 0;
    if (argc != 2 && !windows) {
        std::fprintf(stderr, "usage: make_icons DIR | make_icons --windows DIR\n");
        return kExitUsage;
    }
    const std::filesystem::path root = argv[argc - 1];
    const std::array<std::pair<const char*, std::vector<Shape>>, 2> icons{{
        {"tumblebox", tumbleboxIcon()},
        {"spiralgrove", spiralgroveIcon()},
    }};
    if (windows) {
        std::error_code error;
        std::filesystem::create_directories(root, error);
        for (const auto& [name, shapes] : icons) {
            const std::string path = (root / (std::string(name) + ".ico")).string();
            if (error || !writeBytes(path, iconFile(shapes))) {
                std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
                return kExitWriteFailed;
            }
        }
        return 0;
    }
    for (const int size : kIconSizesPx) {
        const std::filesystem::path dir = root / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        for (const auto& [name, shapes] : icons) {
            const std::string path = (dir / (std::string(name) + ".png")).string();
            if (error || !png_file::write(path, drawIcon(shapes, size))) {
                std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
                return kExitWriteFailed;
            }
        }
    }
    return 0;
}
