// The key file: whatever it accepts is written back and read again unchanged.
#include "FuzzSupport.h"
#include "corpus/DataRoot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::TextKeySet keys{};
    std::string error;
    // A rejection must carry an error that begins with "QEL.keys:". rfind from position 0 tests
    // only that prefix.
    if (!qel::ParseKeyFile(qelfuzz::AsBytes(data, size), "QEL.keys", keys, error)) {
        qelfuzz::Require(error.rfind("QEL.keys:", 0) == 0, "an error names the file");
        return 0;
    }
    qel::TextKeySet again{};
    qelfuzz::Require(qel::ParseKeyFile(qel::FormatKeyFile(keys), "QEL.keys", again, error),
                     "a written key file reads again");
    // The whole key set is compared, so every key must survive being formatted and parsed again.
    qelfuzz::Require(again == keys, "a written key file reads back the same keys");
    return 0;
}
