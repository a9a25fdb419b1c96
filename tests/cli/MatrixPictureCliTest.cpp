/*
 * Runs the matrix command of the CLI as a child process on one fixed search in Genesis and checks
 * its picture and statistics output: the exit code, the messages on stderr, what stdout lists, and
 * the bytes of the files written. PictureArgs builds the shared command, and StatisticsArgs widens
 * it with a second SlaveWord and --statistics. Lines turns stdout into one entry per printed line.
 * BigEndian reads PNG header fields so that picture sizes can be checked against the cell layout.
 * Tests that write pictures send them into a fresh TempDir, so a folder's contents come from one
 * run only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CliChild.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Outcome = qeltest::CliOutcome;

// Builds the base matrix search: the MasterWord from skip -12 to 12, one SlaveWord, Genesis, a box
// of 12 columns by 10 rows, and books from DefaultBooksRoot. The caller's extra arguments go after
// all of these.
std::vector<std::string> PictureArgs(std::vector<std::string> extra) {
    std::vector<std::string> args = {"matrix",
                                     "--master",
                                     "משה",
                                     "--from",
                                     "-12",
                                     "--to",
                                     "12",
                                     "--slave",
                                     "לוי:or",
                                     "--range",
                                     "Genesis",
                                     "--columns",
                                     "12",
                                     "--rows",
                                     "10",
                                     "--data-root",
                                     qeltest::DefaultBooksRoot().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Splits text at each newline with getline, so a final newline adds no empty entry:
// "a.jpg\nb.png\n" gives two entries, and an empty string gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Reads the four bytes from `at` as one big-endian value, so bytes 00 00 01 17 give 279. Each byte
// is cast to unsigned char first, because a plain char of 0x80 or more can be negative and its
// sign bits would spoil the higher bytes. The caller must make sure four bytes exist from `at`.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST(MatrixPictureCli, WritesJpegAndPngOfTheMatrix) {
    qeltest::TempDir dir;
    const fs::path out = dir.path() / "pics";
    // With no --format, the command writes a JPEG and then a PNG, printing each path on its own
    // line.
    const Outcome run = qeltest::RunCli(PictureArgs({"--picture", "1", "--out", out.string()}));
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> paths = Lines(run.out);
    ASSERT_EQ(paths.size(), 2u) << run.out;
    EXPECT_EQ(fs::path(paths[0]).extension(), ".jpg");
    EXPECT_EQ(fs::path(paths[1]).extension(), ".png");
    EXPECT_EQ(fs::path(paths[0]).parent_path(), out);
    // Named after the title, the MasterWord and its skip first.
    EXPECT_EQ(fs::path(paths[0]).stem().string().rfind("משה(", 0), 0u) << paths[0];

    const std::string jpeg = qeltest::ReadFileBytes(paths[0]);
    ASSERT_GT(jpeg.size(), 100u);
    // JPEG files begin with the bytes FF D8 FF. A PNG signature has the letters PNG at offsets 1
    // to 3, after a first non-ASCII byte.
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    const std::string png = qeltest::ReadFileBytes(paths[1]);
    // More than 24 bytes guarantees that the header fields read at offsets 16 and 20 lie inside
    // the file.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The matrix (18-pixel cells plus the closing line) beside the 62-pixel reference column;
    // at most 12 columns and, below the title, 10 rows of 18 pixels and the author.
    const std::uint32_t width = BigEndian(png, 16);
    // In a PNG the IHDR width and height sit as big-endian values at offsets 16 and 20.
    const std::uint32_t height = BigEndian(png, 20);
    // With all 12 columns the width is 12 * 18 + 1 + 62 = 279, and (279 - 1 - 62) % 18 = 0. Nine
    // columns would give 225, again with a remainder of 0.
    EXPECT_EQ((width - 1 - 62) % 18, 0u) << width;
    EXPECT_LE(width, 12u * 18 + 1 + 62);
    // Ten rows alone take 10 * 18 + 1 = 181 pixels, so the title and author must add to that.
    EXPECT_GT(height, 10u * 18 + 1);
}

// --format picks the formats the window exports too, in the order given; SVG is the matrix
// drawn as vectors. With --statistics the report and legend come in the raster formats.
TEST(MatrixPictureCli, FormatChoosesTheFilesWritten) {
    qeltest::TempDir dir;
    const fs::path out = dir.path() / "pics";
    const Outcome run = qeltest::RunCli(
        PictureArgs({"--picture", "1", "--out", out.string(), "--format", "bmp,svg,png,bmp"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> paths = Lines(run.out);
    // Three paths, not four: the repeated bmp is written once, in the place of its first mention.
    ASSERT_EQ(paths.size(), 3u) << run.out;
    // All the files share one stem, taken from the first path.
    const std::string stem = fs::path(paths[0]).stem().string();
    EXPECT_EQ(fs::path(paths[0]), out / (stem + ".bmp"));
    EXPECT_EQ(fs::path(paths[1]), out / (stem + ".svg"));
    EXPECT_EQ(fs::path(paths[2]), out / (stem + ".png"));
    // A BMP file begins with the letters BM, and an SVG is text that holds an <svg element.
    EXPECT_EQ(qeltest::ReadFileBytes(paths[0]).substr(0, 2), "BM");
    EXPECT_NE(qeltest::ReadFileBytes(paths[1]).find("<svg"), std::string::npos);

    // A second, separate folder, so that listing it shows only the files of the statistics run.
    // The same search and picture number give the same stem as the first run.
    const fs::path stats = dir.path() / "stats";
    const Outcome withStats = qeltest::RunCli(PictureArgs(
        {"--statistics", "--picture", "1", "--out", stats.string(), "--format", "svg,jpg"}));
    ASSERT_EQ(withStats.code, 0) << withStats.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(stats))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator yields entries in no set order. A space sorts before a
    // dot, so the " Analysis" and " Stats" names come before the plain ".jpg" and ".svg".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{stem + " Analysis.jpg", stem + " Stats.jpg",
                                               stem + ".jpg", stem + ".svg"}));

    // Each refused invocation is paired with the text its stderr must hold. The third one omits
    // --picture altogether.
    const struct {
        std::vector<std::string> extra;
        std::string error;
    } refused[] = {
        {{"--picture", "1", "--out", out.string(), "--format", "jpg,gif"}, "'gif' is none of"},
        {{"--picture", "1", "--out", out.string(), "--format", ""}, "'' is none of"},
        {{"--format", "png"}, "--format goes with --picture"},
    };
    // A refusal here only needs a non-zero exit code, whatever its value.
    for (const auto& r : refused) {
        const Outcome bad = qeltest::RunCli(PictureArgs(r.extra));
        EXPECT_NE(bad.code, 0);
        EXPECT_NE(bad.err.find(r.error), std::string::npos) << bad.err;
    }
}

TEST(MatrixPictureCli, ErrorsNameWhatWentWrong) {
    qeltest::TempDir dir;
    // Without --out there is nowhere to write the picture.
    const Outcome noOut = qeltest::RunCli(PictureArgs({"--picture", "1"}));
    EXPECT_NE(noOut.code, 0);
    EXPECT_NE(noOut.err.find("--picture needs --out"), std::string::npos) << noOut.err;

    // Picture number 999999 is refused, and the message quotes the option as it was given.
    const Outcome tooFar =
        qeltest::RunCli(PictureArgs({"--picture", "999999", "--out", dir.path().string()}));
    EXPECT_NE(tooFar.code, 0);
    EXPECT_NE(tooFar.err.find("--picture 999999"), std::string::npos) << tooFar.err;

    // The folder is a file: the picture cannot be written and the error names the folder.
    const fs::path blocked = dir.path() / "blocked";
    // A regular file now sits where the output folder would go.
    qeltest::WriteFileBytes(blocked, "x");
    const Outcome cannot =
        qeltest::RunCli(PictureArgs({"--picture", "1", "--out", blocked.string()}));
    EXPECT_NE(cannot.code, 0);
    EXPECT_NE(cannot.err.find(blocked.string()), std::string::npos) << cannot.err;
}

TEST(MatrixPictureCli, APictureThatCannotBeWrittenIsAFailureAndLeavesNoFile) {
    qeltest::TempDir dir;
    const fs::path out = dir.path() / "pics";
    // The folder is made beforehand so that is_empty can test it afterwards, even when nothing was
    // written.
    fs::create_directories(out);
    // Files cannot grow past 4 kB, as on a nearly full disk: the JPEG fails part way.
    const Outcome run =
        qeltest::CliChild(PictureArgs({"--picture", "1", "--out", out.string()}), 0, 4096).Finish();
    // The failure names the folder and the system's size message. Nothing reaches stdout, since no
    // picture was finished, and the part-written JPEG is not left behind.
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.err.find("cannot write " + out.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("larger than the system allows"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_empty(out));
}

// The README's find in Genesis, small enough to search in a moment: משה at skips -12..12 with
// אהרן and לוי; matrix 1177 holds all three words.
std::vector<std::string> StatisticsArgs(std::vector<std::string> extra) {
    // Adds the second SlaveWord and --statistics to the picture search, then appends the caller's
    // options.
    std::vector<std::string> args = PictureArgs({"--slave", "אהרן:or", "--statistics"});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

TEST(MatrixStatisticsCli, PrintsTheLegendAndReportAsTextAndJson) {
    const Outcome text = qeltest::RunCli(StatisticsArgs({"--matrix", "1177"}));
    ASSERT_EQ(text.code, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    // Expects eighteen lines in all: two legend headings, three legend rows, two lines up to the
    // "Matrix Report" title at index 6, then eleven report lines at indices 7 to 17.
    ASSERT_EQ(lines.size(), 2u + 3u + 2u + 11u) << text.out;
    EXPECT_EQ(lines[0], "Legend of matrix 1177");
    EXPECT_EQ(lines[1],
              "Word\tTranslation\tSkip\tRank\tProtocol\td(MW,SW)\tBook R Factor\t"
              "Matrix R Factor");
    // The MasterWord first, in logical order; no rank computed, no distance, no matrix R.
    EXPECT_EQ(lines[2].rfind("משה\tמשה\t-9\tN/A\t", 0), 0u) << lines[2];
    // The last four characters are a tab and N/A, which is the empty Matrix R Factor column.
    EXPECT_EQ(lines[2].substr(lines[2].size() - 4), "\tN/A") << lines[2];
    EXPECT_EQ(lines[3].rfind("אהרן\t", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("לוי\t", 0), 0u) << lines[4];
    EXPECT_EQ(lines[6], "Matrix Report");
    EXPECT_EQ(lines[7], "Description of the matrix :");
    EXPECT_EQ(lines[11], "The distance is 15");

    const Outcome json = qeltest::RunCli(StatisticsArgs({"--matrix", "1177", "--json"}));
    ASSERT_EQ(json.code, 0) << json.err;
    // nlohmann::json::parse throws on malformed output, which fails the test.
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["matrix"], 1177);
    ASSERT_EQ(j["legend"].size(), 3u);
    EXPECT_EQ(j["legend"][0]["word"], "משה");
    // The skip is carried as a string, not a number. matrix_r is null for the MasterWord and a
    // number for a SlaveWord.
    EXPECT_EQ(j["legend"][0]["skip"], "-9");
    EXPECT_TRUE(j["legend"][0]["matrix_r"].is_null());
    EXPECT_TRUE(j["legend"][1]["matrix_r"].is_number());
    // The same eleven report lines as the text.
    ASSERT_EQ(j["report"].size(), 11u);
    for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(j["report"][i], lines[7 + i]);
    EXPECT_NE(lines[15].find("R Factor"), std::string::npos);

    // --ranks fills the Rank column.
    const Outcome ranked =
        qeltest::RunCli(StatisticsArgs({"--matrix", "1177", "--json", "--ranks"}));
    ASSERT_EQ(ranked.code, 0) << ranked.err;
    const nlohmann::json r = nlohmann::json::parse(ranked.out);
    // With --ranks, no legend row keeps N/A as its rank.
    for (const auto& row : r["legend"]) EXPECT_NE(row["rank"], "N/A") << row.dump();
}

TEST(MatrixStatisticsCli, PictureAddsTheReportAndLegendPictures) {
    qeltest::TempDir dir;
    const fs::path out = dir.path() / "pics";
    const Outcome run =
        qeltest::RunCli(StatisticsArgs({"--picture", "1177", "--out", out.string(), "--json"}));
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["matrix"], 1177);
    const auto& paths = j["pictures"];
    // Expects three pictures in the two default formats, ordered Analysis, Stats, then the matrix
    // itself, with jpg before png. Index 4 is therefore the plain JPEG, whose stem is the title.
    ASSERT_EQ(paths.size(), 6u) << run.out;
    const std::string title = fs::path(paths[4].get<std::string>()).stem().string();
    const std::vector<std::string> names = {title + " Analysis.jpg", title + " Analysis.png",
                                            title + " Stats.jpg",    title + " Stats.png",
                                            title + ".jpg",          title + ".png"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(fs::path(paths[i].get<std::string>()), out / names[i]);
    }
    // The report is 216 pixels wide; the legend is three word rows under the headings.
    const std::string report = qeltest::ReadFileBytes(paths[1].get<std::string>());
    // paths[1] is the Analysis PNG, the report, read here for its width.
    EXPECT_EQ(BigEndian(report, 16), 216u);
    const std::string legend = qeltest::ReadFileBytes(paths[3].get<std::string>());
    // paths[3] is the Stats PNG, the legend: a heading row and three word rows of 23 pixels each,
    // plus one closing line, make 93 pixels of height.
    EXPECT_EQ(BigEndian(legend, 20), 4u * 23 + 1);

    // These are picture arguments without --statistics, so --matrix on its own is refused.
    const Outcome stray = qeltest::RunCli(PictureArgs({"--matrix", "2"}));
    EXPECT_NE(stray.code, 0);
    EXPECT_NE(stray.err.find("--matrix goes with --statistics"), std::string::npos) << stray.err;
    const Outcome tooFar = qeltest::RunCli(StatisticsArgs({"--matrix", "999999"}));
    EXPECT_NE(tooFar.code, 0);
    EXPECT_NE(tooFar.err.find("--matrix 999999"), std::string::npos) << tooFar.err;
}

}  // namespace
