// Feeds arbitrary bytes to the project file reader; the first byte picks the folder's stamp
// (0..5), the rest is the file. Whatever it accepts must write back in format 4 to bytes that
// read again and write the same, and survive being put into a session and taken back out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "project/ProjectFile.h"
#include "session/Session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int32_t stamp = data[0] % 6;
    const std::string_view bytes = qelfuzz::AsBytes(data + 1, size - 1);
    qel::ProjectData project;
    std::string error;
    if (!qel::ParseProject(bytes, stamp, project, error)) {
        qelfuzz::Require(!error.empty(), "a rejected file says why");
        return 0;
    }
    qelfuzz::Require(project.Version >= 1 && project.Version <= qel::kProjectFormat,
                     "a known version");
    qelfuzz::Require(
        project.MasterWordCount >= 0 && project.MasterWordCount <= qel::kMaxMasterWords &&
            project.Lists.size() == static_cast<std::size_t>(project.MasterWordCount) + 1,
        "one list per MasterWord");

    const std::string written = qel::SerializeProject(project);
    qel::ProjectData again;
    qelfuzz::Require(qel::ParseProject(written, qel::kProjectFormat, again, error),
                     "format 4 reads back");
    qelfuzz::Require(qel::SerializeProject(again) == written, "format 4 writes the same bytes");
    qelfuzz::Require(again.View == project.View, "the matrix section reads back");

    qel::Session session;
    qel::ApplyProject(again, session);
    qelfuzz::Require(session.Search.MasterWordCount == project.MasterWordCount,
                     "the session takes every MasterWord");
    qel::ProjectData captured = again;
    qel::CaptureProject(session, {again.KeyboardQwerty}, captured);
    qel::ProjectData check;
    qelfuzz::Require(
        qel::ParseProject(qel::SerializeProject(captured), qel::kProjectFormat, check, error),
        "a captured project reads back");
    return 0;
}
