// The quick PNG and TGA readers against the image loader, and the pool that decodes
// pictures ahead on worker threads.
#include "picturePool.h"
#include "pngFile.h"

#include "basics.h"
#include "testSupport.h"

#include <SOIL/SOIL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Opened in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// vector rather than an error, so a wrong path shows up later, as a picture that does not decode.
std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// PNG keeps its numbers with the highest byte first, hence the shift running from 24 down to 0:
// 258 is appended as 0, 0, 1, 2.
void put32(std::vector<uint8_t>& v, uint32_t n)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        v.push_back(static_cast<uint8_t>(n >> shift));
}

// The length written in front counts the data alone, while the CRC behind it covers type and data,
// which is why those two are joined in one buffer first. Exactly four characters of the type are
// read. A chunk without data, such as IEND, takes 4 + 4 + 4 = 12 bytes.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG of the given kind whose rows are the given filtered bytes (a filter
// byte, then the row), as they are, with any extra chunk before the data.
struct PngRecipe {
    // These values go into the header as they are and nothing compares them with the rows, so a
    // recipe can describe a picture its data does not hold. The defaults give a 3 x 5 picture, 8
    // bits a channel, RGBA, not interlaced.
    int width = 3, height = 5, depth = 8, colour = 6, interlace = 0;
    // A matching picture needs height * (1 + bytes in a row) here; with the defaults that is 5 *
    // (1 + 3 * 4) = 65 bytes.
    std::vector<uint8_t> rows;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extra;
    bool end = true;
};

std::vector<uint8_t> makePng(const PngRecipe& recipe)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(recipe.width));
    put32(header, static_cast<uint32_t>(recipe.height));
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    header.insert(header.end(), {static_cast<uint8_t>(recipe.depth), static_cast<uint8_t>(recipe.colour), 0, 0,
                                 static_cast<uint8_t>(recipe.interlace)});
    chunk(out, "IHDR", header);
    for (const auto& [type, data] : recipe.extra)
        chunk(out, type.c_str(), data);
    // compressBound gives the largest size the packed data can take. compress2 then puts the real
    // size in its place, and the buffer is cut to it so that no spare zero bytes end up in IDAT.
    uLongf size = compressBound(static_cast<uLong>(recipe.rows.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, recipe.rows.data(), static_cast<uLong>(recipe.rows.size()), 6);
    packed.resize(size);
    chunk(out, "IDAT", packed);
    if (recipe.end)
        chunk(out, "IEND", {});
    return out;
}

// Rows of random-looking bytes with filter types 0 to 4 in turn.
std::vector<uint8_t> filteredRows(int width, int height, int channels, int firstFilter = 0)
{
    std::vector<uint8_t> rows;
    // The start value is fixed, so the same arguments give the same rows on every run and a
    // failure can be repeated.
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        // The filter goes up by one a row and wraps after 4: with firstFilter 3, six rows get 3,
        // 4, 0, 1, 2, 3.
        rows.push_back(static_cast<uint8_t>((y + firstFilter) % 5));
        for (int i = 0; i < width * channels; ++i) {
            state = state * 1103515245u + 12345u;
            // The top byte is taken because the low bits of a generator of this kind repeat after
            // a short while.
            rows.push_back(static_cast<uint8_t>(state >> 24));
        }
    }
    return rows;
}

// What the image loader makes of a file in memory, bottom row first as the reader gives it.
bool loaderPicture(const std::vector<uint8_t>& file, PngPicture& picture)
{
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = SOIL_load_image_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                                                        &channels, SOIL_LOAD_AUTO);
    if (!pixels)
        return false;
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    picture.pixels.clear();
    // The loader gives the top row first, so the rows are copied from the last to the first: of
    // three rows, 2, then 1, then 0. The copy must be done before the loader's buffer is freed
    // below.
    for (int y = height - 1; y >= 0; --y)
        picture.pixels.insert(picture.pixels.end(), pixels + row * static_cast<size_t>(y),
                              pixels + row * static_cast<size_t>(y + 1));
    SOIL_free_image_data(pixels);
    return true;
}

// An uncompressed true-colour TGA of random-looking pixels.
std::vector<uint8_t> makeTga(int width, int height, int bits, int descriptor, int idLength)
{
    // The 18 header bytes: the third is the image type, 2 for uncompressed true colour, and width
    // and height are stored low byte first, the other way round from PNG.
    std::vector<uint8_t> file = {static_cast<uint8_t>(idLength), 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                 static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8),
                                 static_cast<uint8_t>(bits), static_cast<uint8_t>(descriptor)};
    // The ID bytes lie between header and pixels. With an idLength of 5 the pixels start at byte
    // 23, and a reader that overlooked the ID would give shifted pixels.
    file.resize(file.size() + static_cast<size_t>(idLength), 'i');
    uint32_t state = 777;
    for (int i = 0; i < width * height * bits / 8; ++i) {
        state = state * 1103515245u + 12345u;
        file.push_back(static_cast<uint8_t>(state >> 24));
    }
    return file;
}

// The ASSERTs leave just this helper, so a caller's loop goes on to its next picture after a
// failure. A file the image loader itself cannot read fails as well, as there is nothing to
// compare with.
void expectSamePicture(const std::vector<uint8_t>& file, const std::string& what, bool tga = false)
{
    PngPicture ours, theirs;
    ASSERT_TRUE(loaderPicture(file, theirs)) << what;
    ASSERT_TRUE(tga ? readTga(file, ours) : readPng(file, ours)) << what;
    EXPECT_EQ(ours.width, theirs.width) << what;
    EXPECT_EQ(ours.height, theirs.height) << what;
    EXPECT_EQ(ours.channels, theirs.channels) << what;
    // Compared inside EXPECT_TRUE so that a mismatch prints the name of the picture and not the
    // whole of both pixel arrays.
    EXPECT_TRUE(ours.pixels == theirs.pixels) << what << ": other pixels";
}

} // namespace

TEST(PictureReaders, GivesTheImageLoadersPixels)
{
    // Every shipped picture.
    size_t shipped = 0;
    for (auto& entry : boost::filesystem::recursive_directory_iterator(testsupport::runDir())) {
        const std::string kind = entry.path().extension().string();
        if (kind != ".png" && kind != ".tga")
            continue;
        expectSamePicture(fileBytes(entry.path().string()), entry.path().string(), kind == ".tga");
        ++shipped;
    }
    // Without this the test would pass having compared nothing if the walk found no pictures.
    EXPECT_GT(shipped, 0u);
    // Each kind the reader takes, every filter on the first row and on later
    // ones, at widths of one pixel and more.
    const int colours[] = {0, 2, 4, 6};
    // Goes by index with the colour types above: grey, RGB, grey with alpha, RGBA. The two arrays
    // must be kept in step.
    const int channels[] = {1, 3, 2, 4};
    for (int k = 0; k < 4; ++k)
        for (int width : {1, 3, 8})
            for (int first = 0; first < 5; ++first) {
                PngRecipe recipe;
                recipe.width = width;
                // Six rows are one more than there are filters, so each filter occurs in every
                // picture, and the one on the first row comes back on the last, where it has a row
                // above it to work from.
                recipe.height = 6;
                recipe.colour = colours[k];
                recipe.rows = filteredRows(width, recipe.height, channels[k], first);
                // The small first letter of tEXt marks a chunk a reader may pass over, so the
                // picture must still be taken.
                recipe.extra = {{"tEXt", {'a', 0, 'b'}}};
                expectSamePicture(makePng(recipe), "colour type " + std::to_string(colours[k]) + " width " +
                                                     std::to_string(width) + " first filter " +
                                                     std::to_string(first));
            }
}

TEST(PictureReaders, ReadsUncompressedTgasAsTheImageLoaderDoes)
{
    // Bit 0x20 of the descriptor says that the top row is stored first, so both row orders are
    // covered. The low bits count the alpha bits, and 32-bit pixels come both with 8 declared and
    // with none.
    struct Case {
        int bits, descriptor, idLength;
    } cases[] = {{32, 0x08, 0}, {32, 0x28, 0}, {24, 0x00, 0}, {24, 0x20, 5}, {32, 0x00, 3}};
    for (const Case& c : cases)
        expectSamePicture(makeTga(5, 3, c.bits, c.descriptor, c.idLength),
                          "TGA " + std::to_string(c.bits) + " bits, descriptor " + std::to_string(c.descriptor),
                          true);
    // Other kinds and faults are the image loader's.
    std::vector<uint8_t> cut = makeTga(5, 3, 32, 0x08, 0);
    // One byte short of the 5 * 3 * 4 = 60 bytes of pixels the header calls for.
    cut.pop_back();
    std::vector<uint8_t> compressed = makeTga(5, 3, 32, 0x08, 0);
    // Type 10 is run-length packed true colour. The pixel bytes stay as they were, as the type
    // alone should be enough for a refusal.
    compressed[2] = 10;
    // 0x18 is the 0x08 of the accepted case plus 0x10, which stores each row from right to left.
    std::vector<uint8_t> mirrored = makeTga(5, 3, 32, 0x18, 0);
    std::vector<uint8_t> grey = makeTga(5, 3, 8, 0, 0);
    grey[2] = 3;
    for (const auto& file : {cut, compressed, mirrored, grey}) {
        PngPicture picture;
        EXPECT_FALSE(readTga(file, picture));
    }
}

TEST(PictureReaders, LeavesOtherKindsAndFaultsToTheImageLoader)
{
    // A sound picture of a kind the reader takes. The cases built on it change one thing each, so
    // a refusal can be put down to that change.
    auto rgba = [] {
        PngRecipe recipe;
        recipe.rows = filteredRows(recipe.width, recipe.height, 4);
        return recipe;
    };
    // The rgba rows are 65 bytes long, so the short and long cases hold 64 and 66. ABCD starts
    // with a capital, which in PNG marks a chunk that a reader must understand, unlike the tEXt of
    // the test above.
    struct Case {
        const char* what;
        PngRecipe recipe;
    } cases[] = {
        {"palette", [] {
             PngRecipe s;
             s.colour = 3;
             s.rows = filteredRows(s.width, s.height, 1);
             for (uint8_t& b : s.rows)
                 b %= 2; // indexes 0 and 1, and filter 0 or 1
             s.extra = {{"PLTE", {255, 0, 0, 0, 0, 255}}};
             return s;
         }()},
        {"transparency key", [&] { PngRecipe s; s.colour = 2; s.rows = filteredRows(s.width, s.height, 3);
                                   s.extra = {{"tRNS", {0, 1, 0, 2, 0, 3}}}; return s; }()},
        {"16-bit", [] { PngRecipe s; s.depth = 16; s.rows = filteredRows(s.width, s.height, 8); return s; }()},
        {"interlaced", [&] { PngRecipe s = rgba(); s.interlace = 1; return s; }()},
        {"unknown filter", [&] { PngRecipe s = rgba(); s.rows[0] = 5; return s; }()},
        {"rows short", [&] { PngRecipe s = rgba(); s.rows.pop_back(); return s; }()},
        {"rows long", [&] { PngRecipe s = rgba(); s.rows.push_back(0); return s; }()},
        {"no end", [&] { PngRecipe s = rgba(); s.end = false; return s; }()},
        {"unknown vital chunk", [&] { PngRecipe s = rgba(); s.extra = {{"ABCD", {1}}}; return s; }()},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = makePng(c.recipe);
        PngPicture picture;
        EXPECT_FALSE(readPng(file, picture)) << c.what;
        // A refusal must also leave no half-read pixels behind in the picture.
        EXPECT_TRUE(picture.pixels.empty()) << c.what;
    }
    // A file cut short anywhere.
    std::vector<uint8_t> whole = makePng(rgba());
    // The last 12 bytes are the IEND chunk, so the longest piece tried still lacks the final byte
    // of IDAT's CRC. A file that ends right after IDAT is the "no end" case above.
    for (size_t size = 0; size < whole.size() - 12; ++size) {
        PngPicture picture;
        EXPECT_FALSE(readPng(std::vector<uint8_t>(whole.begin(), whole.begin() + size), picture)) << size;
    }
    // The image loader still reads what it reads: a palette picture becomes a texture.
    std::string dir = testsupport::makeTempDir("quonzel-pictures");
    // Relies on the palette case staying first in the array.
    std::vector<uint8_t> palette = makePng(cases[0].recipe);
    testsupport::writeFile(dir + "/palette.png", std::string(palette.begin(), palette.end()));
    testsupport::ScopedWorkDir work(dir);
    EXPECT_NE(loadSingleTexture("palette.png", 1), 0u);
}

TEST(PictureReaders, AHeaderPromisingHugePixelsCostsNoMemory)
{
    // 16384 x 16384 RGBA, a gigabyte, in a file of a few bytes.
    PngRecipe recipe;
    recipe.width = recipe.height = 16384;
    // One filter byte and three more, where the header calls for 16384 rows of 65537 bytes.
    recipe.rows = {0, 1, 2, 3};
    std::vector<uint8_t> file = makePng(recipe);
    // VmHWM is Linux's highest resident size of the process, in kB. A peak does not fall again, so
    // memory used and already given back inside readPng still counts. Where there is no such file
    // both readings are 0 and the limit below holds trivially.
    auto peakKB = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 6, "VmHWM:") == 0)
                return std::stol(line.substr(6));
        return 0L;
    };
    // Read after the file is built, so the memory used for making it is not counted against the
    // reader.
    const long before = peakKB();
    PngPicture picture;
    EXPECT_FALSE(readPng(file, picture));
    EXPECT_LT(peakKB() - before, 64L * 1024);
}

TEST(PicturePool, GivesWhatADecodeHereGives)
{
    testsupport::ScopedWorkDir work(testsupport::runDir());
    // The last name has no picture behind it: the pool must report the same failure as a decode on
    // the spot.
    const std::vector<std::string> files = {"player.png", "dust.png", "smokeColors.png", "planets/pell.png",
                                            "flame.tga", "missing.png"};
    for (bool mipmaps : {false, true}) {
        prefetchPictures(files, mipmaps);
        for (const std::string& file : files) {
            DecodedPicture here, ahead;
            const bool decoded = decodePictureFile(file, mipmaps, here);
            EXPECT_EQ(takePrefetched(file, mipmaps, ahead), decoded) << file;
            EXPECT_TRUE(ahead.base.pixels == here.base.pixels) << file;
            EXPECT_TRUE(ahead.levels == here.levels) << file;
            // Levels are expected in one case alone, when mipmaps were asked for and the file
            // decoded.
            EXPECT_EQ(ahead.levels.empty(), !mipmaps || !decoded) << file;
            // Taken once: a second take is the caller's own decode.
            EXPECT_FALSE(takePrefetched(file, mipmaps, ahead)) << file;
        }
        dropPrefetched();
    }
}

TEST(PicturePool, APictureIsTakenOnlyInTheDirectoryItWasAskedFor)
{
    std::string first = testsupport::makeTempDir("quonzel-pool-a");
    std::string second = testsupport::makeTempDir("quonzel-pool-b");
    PngRecipe recipe;
    recipe.rows = filteredRows(recipe.width, recipe.height, 4);
    std::vector<uint8_t> file = makePng(recipe);
    testsupport::writeFile(first + "/same.png", std::string(file.begin(), file.end()));
    // Index 0 is the filter byte, so this flips the first colour byte after it: the second file
    // has the same name and size but another picture.
    recipe.rows[1] ^= 0xff;
    file = makePng(recipe);
    testsupport::writeFile(second + "/same.png", std::string(file.begin(), file.end()));
    {
        testsupport::ScopedWorkDir work(first);
        // No asked.png is written in either directory, and nothing takes it, so a request for a
        // missing file is still held when dropPrefetched is called.
        prefetchPictures({"same.png", "asked.png"}, false);
    }
    testsupport::ScopedWorkDir work(second);
    DecodedPicture picture;
    EXPECT_FALSE(takePrefetched("same.png", false, picture));
    EXPECT_FALSE(takePrefetched("notAsked.png", false, picture));
    dropPrefetched();
}

TEST(PicturePool, AsksForThePicturesADataFileNames)
{
    std::string dir = testsupport::makeTempDir("quonzel-pool-data");
    PngRecipe recipe;
    recipe.rows = filteredRows(recipe.width, recipe.height, 4);
    std::vector<uint8_t> file = makePng(recipe);
    for (const char* name : {"a.png", "b.png", "c.png"})
        testsupport::writeFile(dir + "/" + name, std::string(file.begin(), file.end()));
    // One name stands in double quotes and one in single quotes, and both must be found. c.png
    // exists on disk too, so its refusal below comes from how it is named, as part of a longer
    // value, and not from a missing file.
    testsupport::writeFile(dir + "/data.xml", "<universe><star texture=\"a.png\"/><ship picture='b.png'/>\n"
                                              "<note text=\"c.png is not a value of its own\"/></universe>");
    testsupport::ScopedWorkDir work(dir);
    prefetchPicturesNamedIn("data.xml");
    DecodedPicture picture;
    EXPECT_TRUE(takePrefetched("a.png", true, picture));
    EXPECT_TRUE(takePrefetched("b.png", true, picture));
    EXPECT_FALSE(takePrefetched("c.png", true, picture));
    dropPrefetched();
}
