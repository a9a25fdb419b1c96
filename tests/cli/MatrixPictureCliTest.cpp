#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Outcome = qeltest::CliOutcome;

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

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST(MatrixPictureCli, WritesJpegAndPngOfTheMatrix) {
    qeltest::TempDir dir;
    const fs::path out = dir.path() / "pics";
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
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    const std::string png = qeltest::ReadFileBytes(paths[1]);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The matrix (18-pixel cells plus the closing line) beside the 62-pixel reference column;
    // at most 12 columns and, below the title, 10 rows of 18 pixels and the author.
    const std::uint32_t width = BigEndian(png, 16);
    const std::uint32_t height = BigEndian(png, 20);
    EXPECT_EQ((width - 1 - 62) % 18, 0u) << width;
    EXPECT_LE(width, 12u * 18 + 1 + 62);
    EXPECT_GT(height, 10u * 18 + 1);
}

TEST(MatrixPictureCli, ErrorsNameWhatWentWrong) {
    qeltest::TempDir dir;
    const Outcome noOut = qeltest::RunCli(PictureArgs({"--picture", "1"}));
    EXPECT_NE(noOut.code, 0);
    EXPECT_NE(noOut.err.find("--picture needs --out"), std::string::npos) << noOut.err;

    const Outcome tooFar =
        qeltest::RunCli(PictureArgs({"--picture", "999999", "--out", dir.path().string()}));
    EXPECT_NE(tooFar.code, 0);
    EXPECT_NE(tooFar.err.find("--picture 999999"), std::string::npos) << tooFar.err;

    // The folder is a file: the picture cannot be written and the error names the folder.
    const fs::path blocked = dir.path() / "blocked";
    qeltest::WriteFileBytes(blocked, "x");
    const Outcome cannot =
        qeltest::RunCli(PictureArgs({"--picture", "1", "--out", blocked.string()}));
    EXPECT_NE(cannot.code, 0);
    EXPECT_NE(cannot.err.find(blocked.string()), std::string::npos) << cannot.err;
}

}  // namespace
