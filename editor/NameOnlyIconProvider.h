#pragma once

#include <QFileIconProvider>

// Icons and type names for the Open dialog that go by a file's name and kind alone. Qt's own
// provider reads a file's first bytes to guess its type, and some files never answer a read
// (/proc/kmsg as root, a FIFO-like device, a stalled network mount): the dialog would freeze.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
