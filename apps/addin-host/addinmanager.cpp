#include "addinmanager.h"

#include "addinloader.h"
#include "hostconfig.h"
#include "offeredaddins.h"
#include "titlewidth.h"

#include "toolkit/messagebox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace quelvar::addinhost {

namespace {
// The row's add-in; the row shows what the add-in is.
constexpr int kProgIdRole = Qt::UserRole;
// Why the row is offered (an OfferedAddIn::Source), which decides what OK writes for it.
constexpr int kSourceRole = Qt::UserRole + 1;
// Whether the add-in was loaded when the row's check was last set from what is loaded.
constexpr int kShownLoadedRole = Qt::UserRole + 2;

using Source = OfferedAddIn::Source;

QListWidgetItem *addRow(QListWidget *list, const OfferedAddIn &addIn)
{
    auto *item = new QListWidgetItem(addIn.caption(), list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(addIn.loaded ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(addIn.progId);
    item->setData(kProgIdRole, addIn.progId);
    item->setData(kSourceRole, int(addIn.source));
    item->setData(kShownLoadedRole, addIn.loaded);
    return item;
}

// Shows the user's last word on an add-in: the load or unload they asked for is done by OK, one
// that failed is not written (so the next start does not fail again at it).
void writeLoadAtStartup(const QString &progId, bool load)
{
    try {
        setLoadAtStartup(progId, load);
    } catch (const platform::Error &error) {
        toolkit::MsgBox(error.description());
    }
}

// Wide enough for the longest row, its check box and a scroll bar beside it.
int widthForRows(const QListWidget *list)
{
    int widest = 0;
    for (int row = 0; row < list->count(); ++row)
        widest = qMax(widest, list->fontMetrics().horizontalAdvance(list->item(row)->text()));
    const QStyle *style = list->style();
    return widest + style->pixelMetric(QStyle::PM_IndicatorWidth)
           + style->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 * list->frameWidth()
           + 3 * list->fontMetrics().averageCharWidth();
}
} // namespace

AddInManagerDialog::AddInManagerDialog(AddInLoader &loader, QWidget *parent)
    : QDialog(parent)
    , m_loader(loader)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmAddInManager"));
    setWindowTitle(tr("Add-In Manager"));

    auto *label = new QLabel(tr("&Available Add-Ins:"), this);
    label->setBuddy(m_list);
    m_list->setObjectName(QStringLiteral("lstAddIns"));

    for (const OfferedAddIn &addIn : offeredAddIns(m_loader))
        addRow(m_list, addIn);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);

    m_list->setMinimumWidth(qMin(widthForRows(m_list), screen()->availableSize().width() / 2));
    fitTitle(this);

    connect(&m_loader, &AddInLoader::loadedChanged, this, &AddInManagerDialog::showWhatIsLoaded);
}

void AddInManagerDialog::showWhatIsLoaded()
{
    // Only the rows whose add-in came or went: the user's other choices stay as they are.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool loaded = m_loader.isLoaded(item->data(kProgIdRole).toString());
        if (loaded != item->data(kShownLoadedRole).toBool()) {
            item->setCheckState(loaded ? Qt::Checked : Qt::Unchecked);
            item->setData(kShownLoadedRole, loaded);
        }
    }
}

void AddInManagerDialog::accept()
{
    // The file first: when it cannot be written the dialog stays open with the choices made. An
    // entry to be loaded is written once its load succeeded: a load that fails changes nothing.
    QStringList toLoad;
    QStringList toUnload;
    QStringList writtenOnceLoaded;
    const QStringList loaded = m_loader.loaded();
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        const QString progId = item->data(kProgIdRole).toString();
        const bool checked = item->checkState() == Qt::Checked;
        const auto source = Source(item->data(kSourceRole).toInt());
        const auto loadedAs = std::find_if(loaded.begin(), loaded.end(), [&](const QString &name) {
            return name.compare(progId, Qt::CaseInsensitive) == 0;
        });
        if (checked && loadedAs == loaded.end()) {
            toLoad.append(progId);
            // A registered class without an entry gets one when it is checked to be loaded.
            if (source != Source::CommandLine) {
                checkLoadAtStartupCanBeWritten(progId);
                writtenOnceLoaded.append(progId);
            }
            continue;
        }
        if (source == Source::HostIni)
            setLoadAtStartup(progId, checked);
        if (!checked && loadedAs != loaded.end())
            toUnload.append(*loadedAs);
    }
    QDialog::accept();

    for (const QString &progId : std::as_const(toUnload)) {
        m_loader.unload(progId, [](const Outcome &outcome) {
            if (outcome)
                toolkit::MsgBox(outcome->description());
        });
    }
    loadInOrder(m_loader, toLoad, {}, [writtenOnceLoaded](const QString &progId) {
        if (writtenOnceLoaded.contains(progId))
            writeLoadAtStartup(progId, true);
    });
}

} // namespace quelvar::addinhost
