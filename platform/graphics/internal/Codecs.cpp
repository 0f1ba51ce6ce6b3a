/*
 * Decodes PNG and JPEG bytes into pixel buffers and encodes pixel buffers back into JPEG or PNG
 * bytes. decodeImage picks the decoder from the leading signature bytes. The JPEG decoder reads
 * the Exif orientation from APP1 markers and can let the DCT shrink the picture until a caller's
 * size check is met. The PNG decoder uses libpng's simplified API and packs each pixel
 * premultiplied. Both JPEG paths turn libjpeg errors into a longjmp back to a setjmp in the
 * calling function, so state changed after setjmp lives on the heap.
 */
#include "platform/graphics/internal/Codecs.h"

#include <algorithm>
#include <bit>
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

// Goes back from a tag to the orientation through its index in the table. For example, tag 6 sits
// at index 3 and gives orientation value 3. Tags not in the table give Up.
ImageOrientation orientationFromExif(int tag) {
    for (int i = 0; i < 8; ++i)
        if (kExifByOrientation[i] == tag) return static_cast<ImageOrientation>(i);
    return ImageOrientation::Up;
}

// The orientation tag of an Exif block ("Exif\0\0" + TIFF); 1 when absent or broken.
int exifOrientation(const std::uint8_t* d, std::size_t n) {
    // Fourteen bytes is the 6-byte "Exif\0\0" header plus the 8-byte TIFF header (byte order,
    // magic, first directory offset), all read before any bounds check.
    if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0) return 1;
    const std::uint8_t* t = d + 6;
    std::size_t len = n - 6;
    // "II" marks a little-endian TIFF and "MM" a big-endian one. Any other marker gives 1.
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
    // The directory offset is relative to the TIFF header and must leave room for the 2-byte entry
    // count.
    if (ifd > len || len - ifd < 2) return 1;
    unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        // Entries are 12 bytes each and follow the count. With the directory at 8, entry 0 starts
        // at 10 and entry 1 at 22. Each entry is checked against the length before it is read.
        std::size_t e = ifd + 2 + 12ull * i;
        if (e + 12 > len) return 1;
        // Only an orientation entry (0x0112) of type SHORT (3) counts. Its value is the first two
        // bytes of the value field, at entry offset 8.
        if (u16(e) == 0x0112 && u16(e + 2) == 3) return static_cast<int>(u16(e + 8));
    }
    return 1;
}

// Builds a 32-byte Exif payload: header, big-endian TIFF header, one orientation entry with the
// tag in the low value byte, then a zero next-directory offset. exifOrientation reads this same
// layout back.
std::vector<std::uint8_t> exifBlock(ImageOrientation o) {
    unsigned tag = static_cast<unsigned>(kExifByOrientation[static_cast<int>(o)]);
    return {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,
            0,    0,    0,   8,  // big-endian TIFF, first directory at 8
            0,    1,             // one entry
            0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, static_cast<std::uint8_t>(tag),
            0,    0,    0,   0,   0, 0};  // no next directory
}

// The pixel words' bytes in memory order, as libjpeg-turbo names them; the alpha
// byte comes out as 0xFF when decoding and is skipped when encoding.
constexpr J_COLOR_SPACE kPixelWordSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// mgr comes first so that cinfo->err, which points at it, can be cast back to the whole struct in
// jpegFail.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's error exit, which must not return. It jumps back to the setjmp of whichever
// JPEG function is running.
void jpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void jpegQuiet(j_common_ptr) {}
void jpegQuietLevel(j_common_ptr, int) {}

// Must run before jpeg_create_*, which already uses cinfo->err. It also mutes libjpeg's warnings
// and trace messages.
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
    // Every libjpeg error after this point lands here. destroy releases libjpeg's memory, and the
    // unique_ptr releases State.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // Keeps APP1 markers, where Exif lives, up to their full 0xFFFF-byte limit so the loop below
    // can read them after the header.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    // Each APP1 block is parsed. A later one with a non-1 tag overrides an earlier one.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            int tag = exifOrientation(m->data, m->data_length);
            if (tag != 1) out.orientation = orientationFromExif(tag);
        }
    // CMYK and YCCK files are decoded as CMYK and converted by hand below, since libjpeg does not
    // turn them into RGB.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk) cinfo.out_color_space = JCS_CMYK;
    // Rejects empty images and those over the buffer limit. The area is computed in 64 bits so two
    // large 32-bit dimensions cannot wrap.
    if (static_cast<std::int64_t>(cinfo.image_width) * cinfo.image_height >
            PixelBuffer::kMaxPixels ||
        cinfo.image_width == 0 || cinfo.image_height == 0) {
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    // The DCT's own scaling (m/8) skips most of the work for a smaller result
    // and leaves little for a later resize.
    if (largeEnough) {
        // Tries 1/8, 2/8 and so on up to 8/8, stopping at the first output the check accepts. For
        // example, a 4000×3000 file whose check wants 800 wide stops at 2/8, giving 1000×750,
        // since 1/8 gives only 500×375. 8/8 is the full size.
        cinfo.scale_denom = 8;
        for (unsigned num = 1; num <= 8; ++num) {
            cinfo.scale_num = num;
            jpeg_calc_output_dimensions(&cinfo);
            if (num == 8 || largeEnough(static_cast<int>(cinfo.output_width),
                                        static_cast<int>(cinfo.output_height)))
                break;
        }
    }
    // Other colour spaces come straight out as the pixel words' bytes, opaque.
    if (!cmyk) cinfo.out_color_space = kPixelWordSpace;
    jpeg_start_decompress(&cinfo);
    int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    out.pixels = PixelBuffer(w, h);
    // Opaque rows decode straight into the buffer, up to 16 per call. Row y starts at word y*w
    // because each pixel is four output bytes, one word.
    if (!cmyk) {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[16];
            const auto first = cinfo.output_scanline;
            const auto count = std::min<JDIMENSION>(16, cinfo.output_height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = reinterpret_cast<JSAMPROW>(out.pixels.pixels.data() +
                                                     static_cast<std::size_t>(first + i) * w);
            // The call may return fewer rows than asked. The loop restarts from output_scanline,
            // so none are skipped.
            jpeg_read_scanlines(&cinfo, rows, count);
        }
    } else {
        row.resize(static_cast<std::size_t>(w) * 4);
        while (cinfo.output_scanline < cinfo.output_height) {
            int y = static_cast<int>(cinfo.output_scanline);
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&cinfo, rows, 1);
            std::uint32_t* dst = out.pixels.pixels.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                // Adobe files store CMYK inverted.
                const std::uint8_t* s = row.data() + static_cast<std::size_t>(x) * 4;
                // The stored bytes are already the inverse of the ink, so channel*k/255 is the
                // colour. For example, (200,100,50) with k=128 gives (100,50,25), and with k=255
                // it stays (200,100,50).
                const unsigned k = s[3];
                dst[x] =
                    0xFF000000u | (s[0] * k / 255) << 16 | (s[1] * k / 255) << 8 | s[2] * k / 255;
            }
        }
    }
    // Finish must come before destroy. The return moves the pixels out of the heap State.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return std::move(out);
}

// begin_read reads only the header. Setting RGBA before finish_read makes libpng convert any
// colour type and bit depth to 8-bit RGBA, with stride 0 meaning tightly packed rows.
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
        // PNG alpha is straight, so each pixel is premultiplied as it is packed.
        out.pixels.pixels[i] = packPremultiplied(s[0], s[1], s[2], s[3]);
    }
    return out;
}

}  // namespace

// Eight bytes are needed for the PNG signature. JPEG is recognised by its start marker FF D8
// followed by the FF of the next marker. largeEnough only affects JPEG.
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
    // The output buffer that jpeg_mem_dest allocates, its length and the Exif bytes live on the
    // heap, so they survive a jump. The destructor frees the buffer on every return.
    struct State {
        unsigned char* buffer = nullptr;
        unsigned long length = 0;
        std::vector<std::uint8_t> exif;
        ~State() { std::free(buffer); }
    };
    const auto state = std::make_unique<State>();
    state->exif = exifBlock(orientation);
    unsigned char*& buffer = state->buffer;
    unsigned long& length = state->length;
    const std::vector<std::uint8_t>& exif = state->exif;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = static_cast<JDIMENSION>(pixels.width);
    cinfo.image_height = static_cast<JDIMENSION>(pixels.height);
    // Premultiplied colour without its alpha, read from the pixel words as they
    // stand: transparency comes out as black.
    cinfo.input_components = 4;
    cinfo.in_color_space = kPixelWordSpace;
    jpeg_set_defaults(&cinfo);
    // Quality 0..1 maps to libjpeg's 0..100, rounded. For example, 0.856 gives 86, and
    // out-of-range values clamp to 0 or 100.
    jpeg_set_quality(&cinfo, static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100 + 0.5), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The marker must be written after start_compress and before any scanline. An Up image gets no
    // block, which exifOrientation also reads as 1.
    if (orientation != ImageOrientation::Up)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[16];
        const auto first = cinfo.next_scanline;
        const auto count = std::min<JDIMENSION>(16, cinfo.image_height - first);
        // libjpeg takes non-const rows but only reads them. The rows are batched 16 at a time, as
        // when decoding.
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(
                pixels.pixels.data() + static_cast<std::size_t>(first + i) * pixels.width));
        jpeg_write_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied out before destroy. State's destructor then frees libjpeg's buffer.
    std::vector<std::uint8_t> out(buffer, buffer + length);
    jpeg_destroy_compress(&cinfo);
    return out;
}

std::optional<std::vector<std::uint8_t>> encodePng(const PixelBuffer& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
    // Each pixel word is unpacked into four bytes in the RGBA order that the image format below
    // declares.
    std::vector<std::uint8_t> rgba(pixels.pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.pixels.size(); ++i)
        unpack(pixels.pixels[i], rgba.data() + i * 4);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first pass only measures the encoded size. The second writes into a vector of that size,
    // which is then trimmed to the bytes actually written.
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr))
        return std::nullopt;
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace gfx::internal
