#pragma once
// A `Dialogs` that shows nothing and answers No and Cancel: the fuzz targets run the entry
// checks, which beep and warn, with no window.
#include <optional>
#include <string>

#include "ui/Dialogs.h"

class SilentDialogs : public Dialogs {
public:
    void Beep() override {}
    void Warning(const std::string&) override {}
    bool Confirm(const std::string&) override { return false; }
    void Error(const std::string&) override {}
    std::optional<std::string> SaveFileName(const std::string&) override { return {}; }
};
