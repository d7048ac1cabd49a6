#include "platform/x11/keeper/KeeperRole.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace davlo {

std::string KeeperRoleValue(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

bool StartedAsClipboardKeeper() {
    const char* value = std::getenv(kKeeperRoleVariable);
    if (!value) return false;
    const std::string input = KeeperRoleValue(STDIN_FILENO);
    const bool keeper = !input.empty() && input == value;
    unsetenv(kKeeperRoleVariable);
    return keeper;
}

}  // namespace davlo
