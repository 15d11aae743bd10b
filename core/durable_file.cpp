#include "core/durable_file.h"

DurableFile::~DurableFile() { discard(); }

bool DurableFile::open(const std::string& targetPath, const std::string& suffix) {
    discard();
    target = targetPath;
    temporary = targetPath + suffix;
    failed = false;
    errorCode = 0;
    // Our suffix: whatever is there was left by a killed run. Removing it
    // (rather than truncating it) never writes through a link of that name.
    if (fileStatus(temporary).exists && !removeFile(temporary)) return stop();
    if (!createNewForWrite(temporary, file)) return stop();
    pending = true;
    return true;
}

bool DurableFile::write(const char* data, size_t size) {
    if (failed || !file.isOpen()) return false;
    if (writeAll(file, data, size)) return true;
    errorCode = lastFileError();
    failed = true;
    return false;
}

bool DurableFile::commit(int64_t expectedSize) {
    if (!pending || failed) return stop();
    // Flushed on the open handle before the close, so the data is on the disk
    // before the rename can make it the target.
    if (!syncFile(file)) return stop();
    if (!closeFile(file)) return stop();
    if (expectedSize >= 0) {
        FileStatus written = fileStatus(temporary);
        if (!written.exists || written.size != expectedSize) return stop();
    }
    if (!replaceFileDurably(temporary, target)) return stop();
    pending = false;
    return true;
}

void DurableFile::discard() {
    if (file.isOpen()) closeFile(file);
    if (pending) removeFile(temporary);
    pending = false;
}

bool DurableFile::stop() {
    if (errorCode == 0) errorCode = lastFileError();
    failed = true;
    discard();
    return false;
}

bool replaceFileWithText(const std::string& target, const std::string& suffix, const std::string& text, int* error) {
    DurableFile file;
    bool ok = file.open(target, suffix) && file.write(text.data(), text.size()) &&
              file.commit(static_cast<int64_t>(text.size()));
    if (error) *error = ok ? 0 : file.error();
    return ok;
}
