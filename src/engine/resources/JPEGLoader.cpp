#include "engine/resources/JPEGLoader.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>

#include <jpeglib.h>

#include "engine/resources/ImageBudget.h"

namespace greyfern {

namespace {

// A flat baseline picture codes each 8x8 block in about two bits, so one byte stands for some 256
// samples per component; 1536 output bytes per input byte leaves room for any real file.
constexpr uint64_t JpegRatio = 1536;
constexpr size_t SourceBufferBytes = 1024;

struct ErrorManager {
    jpeg_error_mgr standard;
    std::jmp_buf jump;
};

void failToLoader(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void printNothing(j_common_ptr) {}

struct StreamSource {
    jpeg_source_mgr manager;
    std::istream* stream;
    // The file ended before the picture did.
    bool cutShort;
    JOCTET buffer[SourceBufferBytes];
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<StreamSource*>(info->src);
    source->stream->read(reinterpret_cast<char*>(source->buffer), SourceBufferBytes);
    std::streamsize count = source->stream->gcount();
    if (count <= 0) {
        // A file that ends early is finished as if its end marker were there, so that the decoder
        // stops cleanly. Only the end marker missing is fine; a decoder that still wanted picture
        // data warns, and the picture is refused.
        source->cutShort = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(count);
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    auto* source = reinterpret_cast<StreamSource*>(info->src);
    while (size_t(count) > source->manager.bytes_in_buffer) {
        count -= long(source->manager.bytes_in_buffer);
        fillInputBuffer(info);
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= size_t(count);
}

// Plain locals and `image` only between setjmp and any libjpeg error: the jump skips no destructor.
bool decodeWith(jpeg_decompress_struct& info, ErrorManager& errors, StreamSource& source, std::istream& stream,
                uint64_t budget, DecodedImage& image) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&info);
    source.manager.init_source = initSource;
    source.manager.fill_input_buffer = fillInputBuffer;
    source.manager.skip_input_data = skipInputData;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = termSource;
    source.manager.bytes_in_buffer = 0;
    source.manager.next_input_byte = nullptr;
    source.stream = &stream;
    source.cutShort = false;
    info.src = &source.manager;

    jpeg_read_header(&info, TRUE);
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    info.buffered_image = FALSE;
    jpeg_calc_output_dimensions(&info);
    const uint64_t bytes = uint64_t(info.output_width) * uint64_t(info.output_components) * info.output_height;
    if (bytes == 0 || bytes > budget) return false;

    jpeg_start_decompress(&info);
    const size_t rowBytes = size_t(info.output_width) * size_t(info.output_components);
    image.pixels.assign(rowBytes * info.output_height, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() + (info.output_height - info.output_scanline - 1) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    if (source.cutShort && errors.standard.num_warnings > 0) return false;
    image.width = int32_t(info.output_width);
    image.height = int32_t(info.output_height);
    image.channels = info.output_components;
    image.rowBytes = int32_t(rowBytes);
    image.format = grey ? TextureFormat::R8 : TextureFormat::RGB8;
    return true;
}

}  // namespace

JPEGLoader::JPEGLoader() : ImageLoader("jpg:jpeg:jif:jfif") {}

bool JPEGLoader::decode(std::istream& stream, DecodedImage& image) {
    image = DecodedImage();
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    StreamSource source{};
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = failToLoader;
    errors.standard.output_message = printNothing;
    // Measured before reading: libjpeg's source runs ahead of what it has decoded.
    const uint64_t budget = decodedByteBudget(stream, JpegRatio);
    const bool decoded = decodeWith(info, errors, source, stream, budget, image);
    jpeg_destroy_decompress(&info);
    if (!decoded) image = DecodedImage();
    return decoded;
}

bool JPEGLoader::loadPixels(const std::string& path, DecodedImage& image) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    return decode(file, image);
}

Ref<Texture3D> JPEGLoader::loadVolume(const std::string& path, int32_t sliceHeight) {
    DecodedImage image;
    if (!loadPixels(path, image)) return nullptr;
    return createVolume(image, sliceHeight);
}

Ref<Texture> JPEGLoader::load(const std::string& path) {
    DecodedImage image;
    if (!loadPixels(path, image)) return nullptr;
    return createTexture(image);
}

}  // namespace greyfern
