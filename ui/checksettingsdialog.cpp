/*
 * Keeps the choice of checks in the user's settings and lets the user edit it in a dialog.
 * Loading, storing and the dialog walk the same CheckKinds(), so a kind's key names both its kept
 * value and its check box. The dialog works on a copy: it is filled from the settings passed in,
 * and settings() reads the widgets back. Accepting it stores nothing by itself; the caller hands
 * the result to StoreCheckSettings.
 */
#include "ui/checksettingsdialog.h"

#include "ui/usersettings.h"

#include <QCheckBox>
#include <algorithm>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillet::ui {

using namespace quillet::translation;

namespace {

const QString kGroup = QStringLiteral("checks");
const QString kShareKey = QStringLiteral("length-share");
constexpr int kShareMinimum = 100, kShareMaximum = 1000;

} // namespace

CheckSettings LoadCheckSettings()
{
    CheckSettings settings;
    const std::unique_ptr<QSettings> kept = OpenUserSettings();
    kept->beginGroup(kGroup);
    for (const CheckKindInfo &k : CheckKinds())
        settings.setOn(k.kind, kept->value(QString::fromLatin1(k.key), true).toBool());
    // A kept value that is no number reads as 0 and becomes 100, and a kept 5000 becomes 1000, so
    // the result fits the range of the dialog's spin box.
    settings.lengthShare = std::clamp(kept->value(kShareKey, settings.lengthShare).toInt(), kShareMinimum, kShareMaximum);
    return settings;
}

void StoreCheckSettings(const CheckSettings &settings)
{
    const std::unique_ptr<QSettings> kept = OpenUserSettings();
    kept->beginGroup(kGroup);
    for (const CheckKindInfo &k : CheckKinds())
        kept->setValue(QString::fromLatin1(k.key), settings.isOn(k.kind));
    kept->setValue(kShareKey, settings.lengthShare);
}

CheckSettingsDialog::CheckSettingsDialog(const CheckSettings &settings, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CheckSettingsDialog"));
    setWindowTitle(QStringLiteral("Check Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Besides the tokens, mark rows whose translation has:"), this));
    for (const CheckKindInfo &k : CheckKinds()) {
        auto *box = new QCheckBox(QString::fromUtf8(k.name), this);
        box->setObjectName(QString::fromLatin1(k.key));
        box->setChecked(settings.isOn(k.kind));
        // Filed under the kind's enum value, not its place in CheckKinds(), because kindBox() and
        // settings() look it up that way.
        m_kinds[static_cast<size_t>(k.kind)] = box;
        layout->addWidget(box);
    }
    auto *form = new QFormLayout;
    m_share = new QSpinBox(this);
    m_share->setObjectName(QStringLiteral("lengthShare"));
    // The range goes before the value: a new spin box ends at 99 and would cut 150 down.
    m_share->setRange(kShareMinimum, kShareMaximum);
    m_share->setSingleStep(10);
    m_share->setSuffix(QStringLiteral(" %"));
    m_share->setValue(settings.lengthShare);
    form->addRow(QStringLiteral("Longest translation, of the source's length:"), m_share);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(kindBox(CheckKind::Length), &QCheckBox::toggled, m_share, &QSpinBox::setEnabled);
    // toggled is sent only on a change, so the state at opening has to be set here.
    m_share->setEnabled(settings.isOn(CheckKind::Length));
}

CheckSettings CheckSettingsDialog::settings() const
{
    CheckSettings settings;
    for (const CheckKindInfo &k : CheckKinds())
        settings.setOn(k.kind, m_kinds[static_cast<size_t>(k.kind)]->isChecked());
    // Read even while the spin box is disabled, so switching the length check off does not lose
    // the share.
    settings.lengthShare = m_share->value();
    return settings;
}

} // namespace quillet::ui
