#pragma once

// Edit > "Check Settings...": a small dialog that switches each kind of
// check on or off and sets the share of its source's length a translation
// may take; the choice is kept in the user's settings (group "checks").

#include "translation/checkkinds.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QSpinBox;

namespace quillet::ui {

// Returns the checks as the user's settings keep them (every kind on and
// 150 % when nothing is kept).
translation::CheckSettings LoadCheckSettings();
// Keeps settings in the user's settings.
void StoreCheckSettings(const translation::CheckSettings &settings);

class CheckSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    CheckSettingsDialog(const translation::CheckSettings &settings, QWidget *parent = nullptr);

    // Returns the settings as the dialog shows them.
    translation::CheckSettings settings() const;

    QCheckBox *kindBox(translation::CheckKind kind) const { return m_kinds[static_cast<size_t>(kind)]; }
    QSpinBox *lengthShare() const { return m_share; }

private:
    std::array<QCheckBox *, translation::kCheckKindCount> m_kinds {};
    QSpinBox *m_share = nullptr;
};

} // namespace quillet::ui
