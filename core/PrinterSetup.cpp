/*
 * Keeps the installed dialog in a function-local static, built on first use, so that installing
 * one during static initialisation already works.
 */
#include "core/PrinterSetup.h"

#include <utility>

namespace {
std::function<bool()>& Installed() {
  static std::function<bool()> dialog;
  return dialog;
}
}  // namespace

bool PrinterSetupDialog() {
  const std::function<bool()>& dialog = Installed();
  return dialog ? dialog() : false;
}

std::function<bool()> SetPrinterSetupDialog(std::function<bool()> Dialog) {
  return std::exchange(Installed(), std::move(Dialog));
}
