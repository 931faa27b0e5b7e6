#pragma once

#include <string>

#include "about/MessageShower.h"
#include "about/PlainMessageBox.h"

class QWidget;

namespace zunk {

// The program's plain message box, captioned with the application title, over parent.
class QtMessageShower : public MessageShower {
public:
    // parent may be null; it must outlive the shower's use.
    explicit QtMessageShower(QWidget* parent) : m_parent(parent) {}

    void ShowMessage(const std::string& text) override;

private:
    QWidget* m_parent;
};

} // namespace zunk
