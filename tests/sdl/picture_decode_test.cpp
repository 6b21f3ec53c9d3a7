// picture_decode_test.cpp — pictures sized at load, decoded later (in batches, on worker threads)
// or when first drawn; the decoder gives SDL2_image's pixels.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <libdeflate.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdl_support.h"

#if MOONLIT_WEBP_TESTS
#include <webp/encode.h>
#endif

namespace {

using eng::BlendMode;
using eng::Size;

// A file that can't be opened gives an empty string rather than an error, so a wrong path shows up
// only in the checks the callers make on the bytes. Binary mode keeps the bytes as they are on
// platforms that translate line ends.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ARGB words a texture gets, decoded by SDL2_image and converted by SDL: what pictures were
// made of before they were decoded with libpng.
eng::sdl::Pixels sdlImageArgb(const std::string& path) {
    SDL_Surface* loaded = eng::sdl::loadPngSurface(path);
    if (!loaded) return {};
    // Whatever pixel format the loader chose, this copy has one packed 32-bit word per pixel, with
    // alpha in the top byte, then red, green and blue. The loaded surface can go as soon as the
    // copy exists, even if the conversion failed.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return {};
    eng::sdl::Pixels out(static_cast<size_t>(argb->w) * argb->h);
    for (int y = 0; y < argb->h; ++y) {
        // The pitch is in bytes and may be larger than w * 4, so each row is found by byte offset
        // and copied alone. The result has no padding: pixel (x, y) is word y * w + x.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        std::copy(row, row + argb->w, out.begin() + static_cast<std::ptrdiff_t>(y) * argb->w);
    }
    SDL_FreeSurface(argb);
    return out;
}

TEST(PictureDecode, EveryPictureOfTheGameDecodesAsSdlImageDecodesIt) {
    (void)sdltest::resourceDir();  // SDL started
    std::vector<std::string> files;
    // With an error code the iterator doesn't throw when the folder can't be opened; it is simply
    // at its end. The list then stays empty and the count check below stops the test, instead of a
    // loop over nothing passing.
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(MOONLIT_RESOURCE_DIR, ec))
        if (f.path().extension() == ".png") files.push_back(f.path().string());
    ASSERT_GT(files.size(), 100u);
    // Sized once and never grown: each job keeps a pointer to its string here, and a vector that
    // reallocated would leave those pointers dangling while the worker threads read through them.
    std::vector<std::string> bytes(files.size());
    std::vector<eng::sdl::PngDecode> jobs(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        bytes[i] = fileBytes(files[i]);
        jobs[i].bytes = &bytes[i];
        // The size goes into the job before decoding, because decodePngs checks the file against
        // it: a job whose size disagrees with the header fails.
        ASSERT_TRUE(eng::sdl::readPngSize(bytes[i], &jobs[i].width, &jobs[i].height)) << files[i];
    }
    eng::sdl::DecodePool pool(4);
    eng::sdl::decodePngs(jobs, pool);
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_TRUE(jobs[i].ok) << files[i] << ": " << jobs[i].error;
        // Compared inside ASSERT_TRUE, not with ASSERT_EQ, so that a mismatch prints the file's
        // name and not two whole pixel arrays.
        ASSERT_TRUE(jobs[i].argb == sdlImageArgb(files[i])) << files[i];
    }
}

// A PNG file made by hand: 8-bit RGB (3 channels) or RGBA (4), row y filtered with filter
// y % 5, the deflated rows split over `idats` chunks, and `extra` chunks (type, body) after IHDR.
std::string handMadePng(int w, int h, int channels, int idats, const std::vector<std::pair<std::string, std::string>>& extra) {
    // PNG stores its integers most significant byte first. Each cast to char keeps just the low
    // eight bits of the shifted value.
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // The length counts the body alone, while the CRC covers the type and the body but not the
    // length; that is why the two are joined before the checksum.
    auto chunk = [&](const std::string& type, const std::string& body) {
        const std::string typed = type + body;
        return be32(static_cast<uint32_t>(body.size())) + typed + be32(libdeflate_crc32(0, typed.data(), typed.size()));
    };
    const size_t rowBytes = static_cast<size_t>(w) * channels, bpp = static_cast<size_t>(channels);
    std::vector<unsigned char> pixels(rowBytes * h);
    // A repeatable pattern that differs from byte to byte: bytes 0 to 3 are 0, 247, 238 and 230.
    // With four channels, each fourth byte is an alpha, so the alphas vary as well.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 7919) >> 5);
    std::string rows;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = &pixels[rowBytes * y];
        const unsigned char* up = y > 0 ? row - rowBytes : nullptr;
        // Row 0 gets filter 0, and the 23 rows the test asks for use each of the five filters at
        // least four times. The filter number is written as one byte in front of its row.
        const int filter = y % 5;
        rows += static_cast<char>(filter);
        for (size_t i = 0; i < rowBytes; ++i) {
            // The neighbours are the same channel of the pixel to the left (a), above (b) and
            // above left (c), hence the step of bpp bytes rather than one. A neighbour outside the
            // picture counts as 0, as the PNG format requires.
            const int a = i >= bpp ? row[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // All five predictions are worked out and the row's filter picks one. The last is
            // Paeth's: with a = 10, b = 20 and c = 12, p is 18, the distances are 8, 2 and 6, and
            // b wins. Ties go to a, then b; another order would not match what decoders undo.
            const int predictor[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : (pb <= pc ? b : c)};
            // The difference wraps modulo 256. A byte of 5 predicted as 10 is stored as 251, and a
            // decoder gets 5 back from 251 + 10 = 261.
            rows += static_cast<char>(row[i] - predictor[filter]);
        }
    }
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    // The buffer starts at the compressor's worst-case size, so the data must fit; the next line
    // then cuts it to the length really written.
    std::string deflated(libdeflate_zlib_compress_bound(compressor, rows.size()), '\0');
    deflated.resize(libdeflate_zlib_compress(compressor, rows.data(), rows.size(), deflated.data(), deflated.size()));
    libdeflate_free_compressor(compressor);
    std::string png = "\x89PNG\r\n\x1a\n";
    // Thirteen bytes: width, height, bit depth 8, colour type 6 (RGBA) or 2 (RGB), then zeros for
    // compression, filter method and no interlacing.
    png += chunk("IHDR", be32(static_cast<uint32_t>(w)) + be32(static_cast<uint32_t>(h)) +
                             std::string{8, static_cast<char>(channels == 4 ? 6 : 2), 0, 0, 0});
    for (const auto& [type, body] : extra) png += chunk(type, body);
    // Rounded up so that there are never more than `idats` pieces and the step is never 0. For
    // example, 100 bytes in 7 chunks gives a step of 15: six pieces of 15 and one of 10. Very
    // short data can end up in fewer pieces.
    const size_t piece = deflated.size() / static_cast<size_t>(idats) + 1;
    for (size_t at = 0; at < deflated.size(); at += piece) png += chunk("IDAT", deflated.substr(at, piece));
    return png + chunk("IEND", "");
}

TEST(PictureDecode, HandMadeFilesDecodeAsSdlImageDecodesThem) {
    // Every row filter, pixels that come in many chunks, chunks that change nothing (text, sRGB),
    // one that changes colours (a transparent colour) and one the fast decoder does not know (a
    // suggested palette): the last two are libpng's.
    (void)sdltest::resourceDir();  // SDL started
    struct Case {
        const char* name;
        int channels, idats;
        std::vector<std::pair<std::string, std::string>> extra;
    };
    // The chunk bodies that hold zero bytes are built with an explicit length, since a plain
    // literal would end at the first zero. "Comment", its zero and "hand made" are 7 + 1 + 9 = 17
    // bytes.
    const Case cases[] = {
        {"rgba", 4, 1, {}},
        {"rgb", 3, 1, {}},
        {"rgba_in_seven_chunks", 4, 7, {{"tEXt", std::string("Comment\0hand made", 17)}}},
        {"rgb_transparent_colour", 3, 2, {{"tRNS", std::string("\0\x10\0\x20\0\x30", 6)}}},
        {"rgba_srgb", 4, 1, {{"sRGB", std::string("\0", 1)}}},
        {"rgb_suggested_palette", 3, 1, {{"PLTE", std::string("\x10\x20\x30", 3)}}},
    };
    sdltest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = handMadePng(37, 23, c.channels, c.idats, c.extra);
        const std::string path = dir.file(std::string(c.name) + ".png");
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before SDL2_image opens it. The decoder under test reads the same bytes from
        // memory.
        std::ofstream(path, std::ios::binary) << bytes;
        std::vector<eng::sdl::PngDecode> jobs(1);
        jobs[0].bytes = &bytes;
        ASSERT_TRUE(eng::sdl::readPngSize(bytes, &jobs[0].width, &jobs[0].height));
        eng::sdl::DecodePool pool(1);
        eng::sdl::decodePngs(jobs, pool);
        ASSERT_TRUE(jobs[0].ok) << jobs[0].error;
        const eng::sdl::Pixels want = sdlImageArgb(path);
        // sdlImageArgb returns an empty list when SDL2_image fails, so this check tells a missing
        // reference apart from pixels that really differ.
        ASSERT_EQ(want.size(), 37u * 23u);
        EXPECT_TRUE(jobs[0].argb == want);
    }
}

TEST(PictureDecode, TheGutterRepeatsTheEdgePixels) {
    (void)sdltest::resourceDir();  // SDL started
    // 2 x 2: red, green / blue, white; a gutter of 2 makes it 6 x 6.
    eng::sdl::Image img;
    img.width = img.height = 2;
    // The last pixel has alpha 128 with full colour. It must come out as 0x80ffffff, which shows
    // that the decoder doesn't multiply colour by alpha.
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    sdltest::TempDir dir;
    ASSERT_TRUE(eng::sdl::savePng(dir.file("four.png"), img));
    const std::string bytes = fileBytes(dir.file("four.png"));
    eng::sdl::PngDecode job;
    job.bytes = &bytes;
    job.width = job.height = 2;
    job.gutter = 2;
    std::vector<eng::sdl::PngDecode> jobs{job};
    eng::sdl::DecodePool pool(1);
    eng::sdl::decodePngs(jobs, pool);
    ASSERT_TRUE(jobs[0].ok) << jobs[0].error;
    const uint32_t R = 0xffff0000, G = 0xff00ff00, B = 0xff0000ff, W = 0x80ffffff;
    // Each output position takes the nearest pixel of the picture: columns 0 to 2 repeat x = 0 and
    // columns 3 to 5 repeat x = 1, and rows do the same. The corners of the gutter are thus filled
    // from the corner pixels.
    const eng::sdl::Pixels want = {R, R, R, G, G, G, R, R, R, G, G, G, R, R, R, G, G, G,
                                        B, B, B, W, W, W, B, B, B, W, W, W, B, B, B, W, W, W};
    EXPECT_EQ(jobs[0].argb, want);
}

TEST(PictureDecode, BrokenPixelsAndAWrongHeaderSizeFailWithoutCrashing) {
    (void)sdltest::resourceDir();  // SDL started
    const std::string card = fileBytes(sdltest::resourceDir() + "/card.png");
    // Half a file still has its header whole, so the size reads and the failure has to come from
    // the pixel data.
    std::string truncated = card.substr(0, card.size() / 2);
    // The first 33 bytes are the 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13
    // body, 4 CRC). What follows is no valid chunk, so the size can be read but nothing can be
    // decoded.
    std::string garbage = card.substr(0, 33) + std::string(500, '\x5a');
    std::vector<eng::sdl::PngDecode> jobs(3);
    for (auto* bytes : {&truncated, &garbage}) {
        auto& job = jobs[bytes == &truncated ? 0 : 1];
        job.bytes = bytes;
        ASSERT_TRUE(eng::sdl::readPngSize(*bytes, &job.width, &job.height));
    }
    // A caller that sized the job from something else than this file's header.
    jobs[2].bytes = &card;
    // The card is 64 x 96, so 10 x 10 contradicts its header although the file itself is good.
    jobs[2].width = 10;
    jobs[2].height = 10;
    eng::sdl::DecodePool pool(3);
    eng::sdl::decodePngs(jobs, pool);
    for (const auto& job : jobs) {
        EXPECT_FALSE(job.ok);
        EXPECT_FALSE(job.error.empty());
    }
}

#if MOONLIT_WEBP_TESTS
// `image` as a lossless WebP that keeps the colour under transparent pixels too, as the browser
// build's packages carry the game's pictures; empty when libwebp refuses.
std::string losslessWebp(const eng::sdl::Image& image) {
    WebPConfig config;
    WebPPicture picture;
    // These return 0 when the libwebp headers and the library don't agree on their version.
    // Nothing has been allocated yet, so leaving here needs no cleanup.
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return {};
    config.lossless = 1;
    // Without this, libwebp may change the colour of fully transparent pixels to compress better,
    // and the comparisons with the PNG's pixels would fail.
    config.exact = 1;
    // Makes the import below keep ARGB samples. Importing to YUV would already lose colour before
    // the lossless encoder ran.
    picture.use_argb = 1;
    picture.width = image.width;
    picture.height = image.height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    std::string out;
    // The encoder runs only if the import worked; if either fails, the result stays empty. The
    // writer owns the encoded bytes, so they are copied out before WebPMemoryWriterClear releases
    // them, and both cleanups run on success and failure alike.
    if (WebPPictureImportRGBA(&picture, image.rgba.data(), image.width * 4) && WebPEncode(&config, &picture))
        out.assign(reinterpret_cast<const char*>(writer.mem), writer.size);
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return out;
}

// Decodes one picture and hands back the finished job. The job still points at `bytes`, so that
// string has to outlive any use of the pointer. The size check is an EXPECT because gtest's ASSERT
// macros can be used only in functions that return void.
eng::sdl::PngDecode decodedWithGutter(const std::string& bytes, int gutter) {
    std::vector<eng::sdl::PngDecode> jobs(1);
    jobs[0].bytes = &bytes;
    jobs[0].gutter = gutter;
    jobs[0].findDrawnPart = true;
    EXPECT_TRUE(eng::sdl::readPngSize(bytes, &jobs[0].width, &jobs[0].height));
    eng::sdl::DecodePool pool(2);
    eng::sdl::decodePngs(jobs, pool);
    return std::move(jobs[0]);
}

TEST(PictureDecode, ALosslessWebpUnderAPictureNameReadsAsThePngItWasMadeFrom) {
    (void)sdltest::resourceDir();  // SDL started
    sdltest::TempDir dir;
    // A picture of the game (soft transparent edges), and one made here with every alpha and
    // colour under alpha 0 that is not black.
    eng::sdl::Image game, made;
    ASSERT_TRUE(eng::sdl::loadImage(std::string(MOONLIT_RESOURCE_DIR) + "/Towel_lumorix.png", &game));
    made.width = 37;
    made.height = 23;
    made.rgba.resize(37 * 23 * 4);
    for (size_t i = 0; i < made.rgba.size(); ++i) made.rgba[i] = static_cast<uint8_t>((i * 7919) >> 5);
    ASSERT_TRUE(eng::sdl::savePng(dir.file("made.png"), made));
    for (const auto& [name, image] : {std::pair{"game", &game}, std::pair{"made", &made}}) {
        SCOPED_TRACE(name);
        // `name` is a C string, so one side is made a std::string to compare the text and not two
        // addresses.
        const std::string png = name == std::string("made") ? fileBytes(dir.file("made.png"))
                                                            : fileBytes(std::string(MOONLIT_RESOURCE_DIR) + "/Towel_lumorix.png");
        const std::string webp = losslessWebp(*image);
        ASSERT_FALSE(webp.empty());
        const std::string path = dir.file(std::string(name) + "_as_webp.png");
        std::ofstream(path, std::ios::binary) << webp;

        // Texture decodes: the same words, the same gutter, the same drawn part.
        const eng::sdl::PngDecode fromPng = decodedWithGutter(png, 2), fromWebp = decodedWithGutter(webp, 2);
        ASSERT_TRUE(fromPng.ok) << fromPng.error;
        ASSERT_TRUE(fromWebp.ok) << fromWebp.error;
        // The job's width and height remain those of the picture itself. The gutter of 2 shows
        // only in argb, which has (width + 4) * (height + 4) words.
        EXPECT_EQ(fromWebp.width, image->width);
        EXPECT_EQ(fromWebp.height, image->height);
        EXPECT_TRUE(fromWebp.argb == fromPng.argb);
        EXPECT_EQ(fromWebp.drawnPart.x, fromPng.drawnPart.x);
        EXPECT_EQ(fromWebp.drawnPart.w, fromPng.drawnPart.w);
        EXPECT_EQ(fromWebp.drawnPart.h, fromPng.drawnPart.h);
        // Surfaces and RGBA reads.
        eng::sdl::Image read;
        std::string error;
        ASSERT_TRUE(eng::sdl::loadImage(path, &read, &error)) << error;
        EXPECT_EQ(read.width, image->width);
        // `image` holds the pixels the WebP was encoded from, so equality here means the way
        // through encoder, file and reader lost nothing, colour under alpha 0 included.
        EXPECT_TRUE(read.rgba == image->rgba);
        // The surface route gives no gutter, so the PNG is decoded again with a gutter of 0 to
        // have the same number of words.
        EXPECT_TRUE(sdlImageArgb(path) == decodedWithGutter(png, 0).argb);

        // Broken: cut short, or sized by a caller from something else, fails with a reason.
        std::string cut = webp.substr(0, webp.size() / 2);
        std::vector<eng::sdl::PngDecode> jobs(2);
        jobs[0].bytes = &cut;
        ASSERT_TRUE(eng::sdl::readPngSize(cut, &jobs[0].width, &jobs[0].height));
        jobs[1].bytes = &webp;
        jobs[1].width = jobs[1].height = 10;
        eng::sdl::DecodePool pool(2);
        eng::sdl::decodePngs(jobs, pool);
        for (const auto& job : jobs) {
            EXPECT_FALSE(job.ok);
            EXPECT_FALSE(job.error.empty());
        }
        std::ofstream(dir.file("cut.png"), std::ios::binary) << cut;
        EXPECT_FALSE(eng::sdl::loadImage(dir.file("cut.png"), &read, &error));
        EXPECT_FALSE(error.empty());
    }
    // A header that claims a size outside the range is refused before anything is decoded.
    int w = 0, h = 0;
    std::string error;
    static const char kHuge[] = "RIFF\x12\0\0\0WEBPVP8L\x05\0\0\0\x2f\xff\xff\xff\x0f\0";  // 16384 x 16384
    // The literal contains zero bytes, so its length comes from sizeof, less one for the
    // terminator the compiler adds.
    EXPECT_FALSE(eng::sdl::readPngSize(std::string(kHuge, sizeof kHuge - 1), &w, &h, &error));
    // The wording is checked because a file this short could be refused for other reasons too;
    // this one has to be the size.
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}
#endif

using Pictures = sdltest::RendererTest;

TEST_F(Pictures, LoadingReadsTheHeaderAndDecodingWaitsUntilAskedFor) {
    ASSERT_TRUE(r.ready());
    sdltest::TempDir dir;
    const std::string card = fileBytes(sdltest::resourceDir() + "/card.png");
    // A valid signature and IHDR chunk followed by junk: loading succeeds with the card's size,
    // and the fault shows only when the pixels are decoded.
    std::ofstream(dir.file("body.png"), std::ios::binary) << card.substr(0, 33) << std::string(300, '\x11');
    const size_t bytes = r.textureBytes();
    Size size, bodySize;
    const uint32_t good = r.loadTexture(sdltest::resourceDir() + "/card.png", &size);
    const uint32_t bad = r.loadTexture(dir.file("body.png"), &bodySize);
    ASSERT_NE(good, 0u);
    ASSERT_NE(bad, 0u);  // its header reads
    EXPECT_EQ(size, Size(64, 96));
    EXPECT_EQ(bodySize, Size(64, 96));
    EXPECT_EQ(r.pendingTextures(), 2u);
    // Loading alone adds nothing to the texture memory; the count grows only after the decode
    // below.
    EXPECT_EQ(r.textureBytes(), bytes);
    std::vector<uint32_t> broken;
    r.decodePendingTextures(&broken);
    EXPECT_EQ(broken, std::vector<uint32_t>{bad});
    // The broken picture stops being pending too, so it isn't tried again and the second call has
    // nothing to report.
    EXPECT_EQ(r.pendingTextures(), 0u);
    EXPECT_GT(r.textureBytes(), bytes);
    broken.clear();
    r.decodePendingTextures(&broken);
    EXPECT_TRUE(broken.empty());  // said once

    // Drawn, the broken one draws nothing (not even a solid square) and names no unknown texture.
    r.beginFrame(768, 1024);
    eng::DrawList list;
    list.reset(768, 1024, eng::Affine::identity());
    const eng::Vec2 corners[4] = {{0, 100}, {100, 100}, {100, 0}, {0, 0}};
    const eng::Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.addQuad(bad, BlendMode::Alpha, corners, uvs, {255, 255, 255, 255});
    r.drawList(list, 0, false);
    EXPECT_EQ(r.drawCallsThisFrame(), 0);
    eng::sdl::Image window;
    ASSERT_TRUE(r.readWindow(&window));
    // The quad is tinted white, so drawing it without its picture would leave 255 here.
    EXPECT_EQ(sdltest::pixel(window, 50, 50).r, 0);
    for (const std::string& line : engine.logs()) EXPECT_EQ(line.find("unknown texture"), std::string::npos) << line;
    r.destroyTexture(bad);
    r.destroyTexture(good);
    // The id of the broken picture was still valid and is released like the good one; the count
    // returning to its starting value shows that neither leaves memory behind.
    EXPECT_EQ(r.textureBytes(), bytes);
}

TEST_F(Pictures, APictureDrawnBeforeItIsDecodedIsDecodedThen) {
    ASSERT_TRUE(r.ready());
    Size size;
    const uint32_t card = r.loadTexture(sdltest::resourceDir() + "/card.png", &size);
    const uint32_t dot = r.loadTexture(sdltest::resourceDir() + "/dot.png", &size);
    ASSERT_NE(card, 0u);
    r.beginFrame(768, 1024);
    eng::DrawList list;
    list.reset(768, 1024, eng::Affine::identity());
    // The quad is 64 x 96, the card's own size, so one picture pixel covers one window pixel.
    const eng::Vec2 corners[4] = {{0, 96}, {64, 96}, {64, 0}, {0, 0}};
    const eng::Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.addQuad(card, BlendMode::Alpha, corners, uvs, {255, 255, 255, 255});
    r.drawList(list, 0, false);
    EXPECT_EQ(r.drawCallsThisFrame(), 1);
    EXPECT_EQ(r.pendingTextures(), 1u);  // only what was drawn
    eng::sdl::Image window;
    ASSERT_TRUE(r.readWindow(&window));
    // Whatever the card's pixels are, they are not the cleared black of nothing drawn.
    const sdltest::Rgba p = sdltest::pixel(window, 32, 48);
    EXPECT_GT(p.r + p.g + p.b, 0);
    r.destroyTexture(dot);
    // Destroying a picture that was never decoded also takes it off the pending list.
    EXPECT_EQ(r.pendingTextures(), 0u);
}

TEST_F(Pictures, APictureDecodedAheadIsTakenInsteadOfTheFile) {
    ASSERT_TRUE(r.ready());
    sdltest::TempDir dir;
    const std::string card = dir.file("card.png");
    std::filesystem::copy_file(sdltest::resourceDir() + "/card.png", card);
    // The reference pixels have to be read now, since the file is removed before the renderer
    // loads it.
    const eng::sdl::Pixels want = sdlImageArgb(card);
    eng::sdl::DecodeAhead ahead({card});
    // Without waiting, the file could be gone before a worker thread had read it.
    ahead.wait();
    std::filesystem::remove(card);  // what loads now can only come from the decoded list
    Size size;
    const uint32_t id = r.loadTexture(card, &size);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(size, Size(64, 96));
    std::vector<uint32_t> broken;
    r.decodePendingTextures(&broken);
    EXPECT_TRUE(broken.empty());
    SDL_Texture* texture = nullptr;
    int blend = 0;
    float uv[4];
    ASSERT_TRUE(r.nativeTexture(id, BlendMode::Alpha, &texture, &blend, uv));
    ASSERT_NE(texture, nullptr);
    // Drawn 1:1 where the red marker of the card is (its top left), it shows the marker.
    r.beginFrame(768, 1024);
    eng::DrawList list;
    list.reset(768, 1024, eng::Affine::identity());
    const eng::Vec2 corners[4] = {{0, 96}, {64, 96}, {64, 0}, {0, 0}};
    const eng::Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.addQuad(id, BlendMode::Alpha, corners, uvs, {255, 255, 255, 255});
    r.drawList(list, 0, false);
    eng::sdl::Image window;
    ASSERT_TRUE(r.readWindow(&window));
    const sdltest::Rgba marker = sdltest::pixel(window, 10, 10);
    // Row 10, column 10 of a picture 64 words wide is word 650. Shifting an ARGB word by 16 gives
    // red, by 8 green. The white tint and the 1:1 size let the window show the texture's own
    // values, so the match is exact.
    EXPECT_EQ(marker.r, static_cast<int>((want[10 * 64 + 10] >> 16) & 0xff));
    EXPECT_EQ(marker.g, static_cast<int>((want[10 * 64 + 10] >> 8) & 0xff));
    r.destroyTexture(id);
}

}  // namespace
