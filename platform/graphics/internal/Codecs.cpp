#include "platform/graphics/internal/Codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace gfx::internal {

namespace {

// Orientation tag values of the exchangeable image format, by platform orientation.
constexpr int kExifByOrientation[8] = {1, 3, 8, 6, 2, 4, 5, 7};

ImageOrientation orientationFromExif(int tag) {
    for (int i = 0; i < 8; ++i)
        if (kExifByOrientation[i] == tag) return static_cast<ImageOrientation>(i);
    return ImageOrientation::Up;
}

// The orientation tag of an Exif block ("Exif\0\0" + TIFF); 1 when absent or broken.
int exifOrientation(const std::uint8_t* d, std::size_t n) {
    if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0) return 1;
    const std::uint8_t* t = d + 6;
    std::size_t len = n - 6;
    bool le = t[0] == 'I' && t[1] == 'I';
    if (!le && !(t[0] == 'M' && t[1] == 'M')) return 1;
    auto u16 = [&](std::size_t o) -> unsigned {
        return le ? t[o] | t[o + 1] << 8 : t[o] << 8 | t[o + 1];
    };
    auto u32 = [&](std::size_t o) -> std::uint32_t {
        return le ? t[o] | t[o + 1] << 8 | t[o + 2] << 16 |
                        static_cast<std::uint32_t>(t[o + 3]) << 24
                  : static_cast<std::uint32_t>(t[o]) << 24 | t[o + 1] << 16 | t[o + 2] << 8 |
                        t[o + 3];
    };
    std::uint32_t ifd = u32(4);
    if (ifd > len || len - ifd < 2) return 1;
    unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        std::size_t e = ifd + 2 + 12ull * i;
        if (e + 12 > len) return 1;
        if (u16(e) == 0x0112 && u16(e + 2) == 3) return static_cast<int>(u16(e + 8));
    }
    return 1;
}

std::vector<std::uint8_t> exifBlock(ImageOrientation o) {
    unsigned tag = static_cast<unsigned>(kExifByOrientation[static_cast<int>(o)]);
    return {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,
            0,    0,    0,   8,  // big-endian TIFF, first directory at 8
            0,    1,             // one entry
            0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, static_cast<std::uint8_t>(tag),
            0,    0,    0,   0,   0, 0};  // no next directory
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void jpegQuiet(j_common_ptr) {}
void jpegQuietLevel(j_common_ptr, int) {}

void installErrors(JpegError& err, jpeg_common_struct* cinfo) {
    cinfo->err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.output_message = jpegQuiet;
    err.mgr.emit_message = jpegQuietLevel;
}

std::optional<Decoded> decodeJpeg(const std::uint8_t* data, std::size_t size,
                                  const SizeCheck& largeEnough) {
    jpeg_decompress_struct cinfo{};
    JpegError err;
    installErrors(err, reinterpret_cast<jpeg_common_struct*>(&cinfo));
    // What changes after setjmp lives on the heap behind a pointer set before it, so
    // it is still valid after a jump.
    struct State {
        Decoded out;
        std::vector<std::uint8_t> row;
    };
    const auto state = std::make_unique<State>();
    Decoded& out = state->out;
    std::vector<std::uint8_t>& row = state->row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            int tag = exifOrientation(m->data, m->data_length);
            if (tag != 1) out.orientation = orientationFromExif(tag);
        }
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (static_cast<std::int64_t>(cinfo.image_width) * cinfo.image_height >
            PixelBuffer::kMaxPixels ||
        cinfo.image_width == 0 || cinfo.image_height == 0) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    // The DCT's own scaling skips most of the work for a small result.
    if (largeEnough) {
        cinfo.scale_num = 1;
        for (unsigned denom : {8u, 4u, 2u, 1u}) {
            cinfo.scale_denom = denom;
            jpeg_calc_output_dimensions(&cinfo);
            if (denom == 1 || largeEnough(static_cast<int>(cinfo.output_width),
                                          static_cast<int>(cinfo.output_height)))
                break;
        }
    }
    jpeg_start_decompress(&cinfo);
    int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    int comps = cinfo.output_components;
    out.pixels = PixelBuffer(w, h);
    row.resize(static_cast<std::size_t>(w) * comps);
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::uint32_t* dst = out.pixels.pixels.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* s = row.data() + static_cast<std::size_t>(x) * comps;
            unsigned r, g, b;
            if (cmyk) {  // Adobe files store CMYK inverted
                unsigned k = s[3];
                r = s[0] * k / 255;
                g = s[1] * k / 255;
                b = s[2] * k / 255;
            } else {
                r = s[0];
                g = s[1];
                b = s[2];
            }
            dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return std::move(out);
}

std::optional<Decoded> decodePng(const std::uint8_t* data, std::size_t size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return std::nullopt;
    if (image.width == 0 || image.height == 0 ||
        static_cast<std::int64_t>(image.width) * image.height > PixelBuffer::kMaxPixels) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Decoded out;
    out.pixels = PixelBuffer(static_cast<int>(image.width), static_cast<int>(image.height));
    for (std::size_t i = 0; i < out.pixels.pixels.size(); ++i) {
        const std::uint8_t* s = rgba.data() + i * 4;
        out.pixels.pixels[i] = packPremultiplied(s[0], s[1], s[2], s[3]);
    }
    return out;
}

}  // namespace

std::optional<Decoded> decodeImage(const std::uint8_t* data, std::size_t size,
                                   const SizeCheck& largeEnough) {
    if (!data || size < 8) return std::nullopt;
    static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(data, pngSignature, 8) == 0) return decodePng(data, size);
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return decodeJpeg(data, size, largeEnough);
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> encodeJpeg(const PixelBuffer& pixels, double quality,
                                                    ImageOrientation orientation) {
    if (pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
    jpeg_compress_struct cinfo{};
    JpegError err;
    installErrors(err, reinterpret_cast<jpeg_common_struct*>(&cinfo));
    struct State {
        unsigned char* buffer = nullptr;
        unsigned long length = 0;
        std::vector<std::uint8_t> row;
        std::vector<std::uint8_t> exif;
        ~State() { std::free(buffer); }
    };
    const auto state = std::make_unique<State>();
    state->row.resize(static_cast<std::size_t>(pixels.width) * 3);
    state->exif = exifBlock(orientation);
    unsigned char*& buffer = state->buffer;
    unsigned long& length = state->length;
    std::vector<std::uint8_t>& row = state->row;
    const std::vector<std::uint8_t>& exif = state->exif;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = static_cast<JDIMENSION>(pixels.width);
    cinfo.image_height = static_cast<JDIMENSION>(pixels.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100 + 0.5), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (orientation != ImageOrientation::Up)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        // Premultiplied colour without its alpha: transparency comes out as black.
        const std::uint32_t* src =
            pixels.pixels.data() + static_cast<std::size_t>(cinfo.next_scanline) * pixels.width;
        for (int x = 0; x < pixels.width; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<std::uint8_t>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(src[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + length);
    jpeg_destroy_compress(&cinfo);
    return out;
}

std::optional<std::vector<std::uint8_t>> encodePng(const PixelBuffer& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
    std::vector<std::uint8_t> rgba(pixels.pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.pixels.size(); ++i)
        unpack(pixels.pixels[i], rgba.data() + i * 4);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr))
        return std::nullopt;
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace gfx::internal
