/*
 * Turns an errno value into the text a user sees, "<description> (os error N)". The description
 * comes from the C library's strerror_r, or from a Chinese table for a fixed set of file and
 * folder failures, falling back to the system text for any number the table lacks.
 */
#include "core/util/system_error.h"

#include <cerrno>
#include <cstring>

namespace quillo {

std::string systemErrorText(int errnoValue) {
  // strerror_r (GNU form) is thread-safe; worker commands call this concurrently.
  char buffer[256];
  // The GNU strerror_r may return the buffer or a static string, so its return value is used, not
  // the buffer.
  const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(errnoValue) + ")";
}

namespace {

const char* chineseDescription(int errnoValue) {
  switch (errnoValue) {
    case EPERM:
      return "不允许的操作";
    case ENOENT:
      return "文件或文件夹不存在";
    case EIO:
      return "输入/输出错误";
    case ENXIO:
      return "设备不存在";
    case ENOMEM:
      return "内存不足";
    case EACCES:
      return "没有访问权限";
    case EBUSY:
      return "设备或资源忙";
    case ENOTDIR:
      return "不是文件夹";
    case EISDIR:
      return "是文件夹";
    case ENFILE:
      return "系统打开的文件过多";
    case EMFILE:
      return "打开的文件过多";
    case ENAMETOOLONG:
      return "名称过长";
    case ELOOP:
      return "符号链接层数过多";
    case EOVERFLOW:
      return "文件过大";
    case ESTALE:
      return "文件句柄已失效";
    default:
      // nullptr makes chineseSystemErrorText fall back to the system's description, e.g. for
      // ENOSPC.
      return nullptr;
  }
}

}  // namespace

std::string chineseSystemErrorText(int errnoValue) {
  const char* text = chineseDescription(errnoValue);
  if (text == nullptr) return systemErrorText(errnoValue);
  return std::string(text) + " (os error " + std::to_string(errnoValue) + ")";
}

}  // namespace quillo
