#include "launch_options.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <variant>

using namespace quillmoor;

namespace {

bool placementNumber(const std::optional<QString>& value) {
    if (!value)
        return true;
    bool ok = false;
    const int number = value->toInt(&ok);
    return ok && number >= 1 && number <= 32767;
}

} // namespace

// Lines: the first is the --ad file's content, the rest are the arguments.
// Whatever follows "--ad" names that file, so the JSON gets read, and nothing
// else on the machine does. Accepted options keep their numbers in range.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    static const QString adPath = folder.filePath("ad.json");
    const QList<QByteArray> lines =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .split('\n');
    QFile ad(adPath);
    if (!ad.open(QIODevice::WriteOnly | QIODevice::Truncate) || ad.write(lines.front()) < 0)
        return 0;
    ad.close();

    QStringList arguments;
    for (qsizetype i = 1; i < lines.size() && arguments.size() < 32; ++i)
        arguments.append(arguments.isEmpty() || arguments.back() != "--ad"
                             ? QString::fromUtf8(lines[i])
                             : adPath);
    const LaunchParse parsed = parseLaunchOptions(arguments);
    if (const auto* options = std::get_if<LaunchOptions>(&parsed)) {
        for (const auto& number :
             {options->sheet, options->startRow, options->cityColumn, options->emailColumn})
            if (!placementNumber(number))
                __builtin_trap();
        if (options->stepTimeout.count() < 1 || options->pause.count() < 0)
            __builtin_trap();
    } else if (const auto* error = std::get_if<LaunchError>(&parsed)) {
        if (error->message.isEmpty())
            __builtin_trap();
    }
    return 0;
}
