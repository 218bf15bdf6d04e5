/*
 * Shows a report in a modal, maximised window whose viewer lays out the pages, and drives it from
 * a page field, navigation buttons, a zoom list, a search field and a group outline. Generation
 * starts when the page field first gains focus after each show: `NumEdit1Enter` wraps each group
 * header's before-print handler, then prints into the viewer. The wrappers note every header as it
 * prints. `resolveOutline` turns those notes into tree items as pages appear, checking the page
 * each header really landed on. `Execute` and the destructor both detach the report and put the
 * original band handlers back, so the report stays the caller's.
 */
#include "U_Preview.h"

#include "PageViewer.h"
#include "Pipeline.h"
#include "Report.h"
#include "ReportDesign.h"
#include "lookup/NumEdit.h"
#include "platform/ui/Application.h"
#include "ui_U_Preview.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>

#include <stdexcept>

using norva::report::PageViewer;
using norva::ui::Application;

TF_Preview *F_Preview = nullptr;

// A group header band and the before-print handler it had before `installOutline` wrapped it;
// `removeOutline` moves the handler back.
struct TF_Preview::SavedHandler
{
    norva::report::Band *band;
    norva::report::BeforePrint handler;
};

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::F_Preview>())
{
    ui->setupUi(this);
    // A top-level window with minimise, maximise and close buttons, still modal, so the caller's
    // window waits until the preview closes.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    // The outline pane starts at 180 pixels and the viewer at 800; a stretch factor on pane 1 only
    // gives any extra width to the viewer.
    ui->Splitter1->setSizes({180, 800});
    ui->Splitter1->setStretchFactor(1, 1);

    // The page field: a whole page number, centred, starting at 1.
    ui->NumEdit1->setAlignment(TNumEdit::taCenter);
    ui->NumEdit1->setDecimals(0);
    ui->NumEdit1->setShowSeparator(true);
    ui->NumEdit1->setValue(1);
    // Tab goes from the page field to the zoom list, then to the search field.
    setTabOrder(ui->NumEdit1, ui->AdrockComboBox1);
    setTabOrder(ui->AdrockComboBox1, ui->E_Localiza);

    PageViewer *viewer = ui->ppViewer1;
    viewer->setFrameShape(QFrame::NoFrame);
    viewer->setPageColor(palette().color(QPalette::Base));
    viewer->setDeadSpace(30);
    viewer->setZoomSetting(PageViewer::ZoomSetting::PageWidth);
    // Errors raised inside the viewer, for example while pages are generated, go to the
    // application's exception handler with this window as the parent.
    viewer->setErrorHandler([this](std::exception_ptr e) { Application::handleException(this, e); });

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_popupMenu1->addAction(ui->Imprime1);
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    m_popupMenu1->addAction(ui->Irparapgina1);
    m_popupMenu1->addAction(ui->Zoom1);
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    m_popupMenu1->addAction(ui->Sair1);
    // Each action is also added to the dialog with window context, so its shortcut works from any
    // child widget and not only while the menu is open.
    for (QAction *a : {ui->Imprime1, ui->Irparapgina1, ui->Zoom1, ui->Sair1, ui->Localizar1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popupMenu1->popup(mapToGlobal(pos)); });
    ui->ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewer has its own context-menu signal, so the position is mapped from the viewer's
    // coordinates rather than the dialog's.
    connect(ui->ppViewer1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popupMenu1->popup(ui->ppViewer1->mapToGlobal(pos)); });

    // The default print action prints through the viewer; `setPrintAction` can replace it, and
    // both print buttons and the menu item go through it.
    m_print = [this] { ui->ppViewer1->print(); };

    // Every bound handler receives the control that fired as its sender, which matches the handler
    // signatures.
    auto bindButton = [this](QToolButton *b, void (TF_Preview::*h)(QObject *)) {
        Application::bind(b, &QToolButton::clicked, this, [this, b, h] { (this->*h)(b); });
    };
    bindButton(ui->SpeedButton3, &TF_Preview::SpeedButton3Click);
    bindButton(ui->SpeedButton4, &TF_Preview::SpeedButton4Click);
    bindButton(ui->SpeedButton5, &TF_Preview::SpeedButton5Click);
    bindButton(ui->SpeedButton6, &TF_Preview::SpeedButton6Click);
    bindButton(ui->B_Imprime, &TF_Preview::B_ImprimeClick);
    bindButton(ui->B_Sair, &TF_Preview::B_SairClick);
    auto bindAction = [this](QAction *a, void (TF_Preview::*h)(QObject *)) {
        Application::bind(a, &QAction::triggered, this, [this, a, h] { (this->*h)(a); });
    };
    bindAction(ui->Imprime1, &TF_Preview::Imprime1Click);
    bindAction(ui->Irparapgina1, &TF_Preview::Irparapgina1Click);
    bindAction(ui->Zoom1, &TF_Preview::Zoom1Click);
    bindAction(ui->Sair1, &TF_Preview::Sair1Click);
    Application::bind(ui->Localizar1, &QAction::triggered, this, [this] {
        ui->E_Localiza->setFocus();
        ui->E_Localiza->selectAll();
    });

    // Entering the page field starts generation (once per show); leaving it jumps to the typed
    // page.
    Application::bind(ui->NumEdit1, &TNumEdit::entered, this, [this] { NumEdit1Enter(ui->NumEdit1); });
    Application::bind(ui->NumEdit1, &TNumEdit::exited, this, [this] { NumEdit1Exit(ui->NumEdit1); });
    Application::bind(viewer, &PageViewer::statusChanged, this, [this] { ppViewer1StatusChange(ui->ppViewer1); });
    Application::bind(viewer, &PageViewer::pageChanged, this, [this] { ppViewer1PageChange(ui->ppViewer1); });
    Application::bind(ui->AdrockComboBox1, &QComboBox::currentIndexChanged, this,
                      [this] { AdrockComboBox1Change(ui->AdrockComboBox1); });

    // An empty search field does nothing, so Enter in it or the next-match button never shows a
    // "not found" status for empty text.
    auto search = [this] {
        if (!ui->E_Localiza->text().isEmpty())
            LocalizaTexto(ui->E_Localiza->text());
    };
    Application::bind(ui->E_Localiza, &QLineEdit::returnPressed, this, search);
    Application::bind(ui->B_LocalizaProxima, &QToolButton::clicked, this, search);
    Application::bind(ui->TV_Estrutura, &QTreeWidget::itemActivated, this,
                      [this] { goToOutlineItem(ui->TV_Estrutura->currentItem()); });
    Application::bind(ui->TV_Estrutura, &QTreeWidget::itemClicked, this,
                      [this] { goToOutlineItem(ui->TV_Estrutura->currentItem()); });
    // Entries noted near the end of the report wait for a following page; once generation
    // finishes, this call places them all.
    connect(viewer, &PageViewer::generationFinished, this, [this] { resolveOutline(); });

    ui->NumEdit1->installEventFilter(this);
}

// Also covers a window destroyed without going through `Execute`'s guard: the viewer drops the
// report and the bands get their own handlers back.
TF_Preview::~TF_Preview()
{
    ui->ppViewer1->setReport(nullptr);
    removeOutline();
}

PageViewer *TF_Preview::ppViewer1() const { return ui->ppViewer1; }
TNumEdit *TF_Preview::NumEdit1() const { return ui->NumEdit1; }
QComboBox *TF_Preview::AdrockComboBox1() const { return ui->AdrockComboBox1; }
QLabel *TF_Preview::L_Status() const { return ui->L_Status; }
QToolButton *TF_Preview::B_Imprime() const { return ui->B_Imprime; }
QToolButton *TF_Preview::B_Sair() const { return ui->B_Sair; }
QToolButton *TF_Preview::SpeedButton3() const { return ui->SpeedButton3; }
QToolButton *TF_Preview::SpeedButton4() const { return ui->SpeedButton4; }
QToolButton *TF_Preview::SpeedButton5() const { return ui->SpeedButton5; }
QToolButton *TF_Preview::SpeedButton6() const { return ui->SpeedButton6; }
QAction *TF_Preview::Imprime1() const { return ui->Imprime1; }
QAction *TF_Preview::Irparapgina1() const { return ui->Irparapgina1; }
QAction *TF_Preview::Zoom1() const { return ui->Zoom1; }
QAction *TF_Preview::Sair1() const { return ui->Sair1; }
QTreeWidget *TF_Preview::TV_Estrutura() const { return ui->TV_Estrutura; }
QLineEdit *TF_Preview::E_Localiza() const { return ui->E_Localiza; }

void TF_Preview::Execute(norva::report::Report *report)
{
    ui->ppViewer1->setReport(report);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The guard's destructor runs whether `exec` returns or throws, so the viewer never keeps a
    // pointer to the caller's report.
    struct Detach
    {
        TF_Preview *self;
        ~Detach()
        {
            // The report stays the caller's: stop using it before returning.
            self->ui->ppViewer1->setReport(nullptr);
            self->removeOutline();
        }
    } detach{this};
    exec();
}

// ---------------------------------------------------------------- handlers

void TF_Preview::SpeedButton3Click(QObject *) { ui->ppViewer1->firstPage(); }
void TF_Preview::SpeedButton4Click(QObject *) { ui->ppViewer1->priorPage(); }
void TF_Preview::SpeedButton5Click(QObject *) { ui->ppViewer1->nextPage(); }
void TF_Preview::SpeedButton6Click(QObject *) { ui->ppViewer1->lastPage(); }
void TF_Preview::SpeedButton2Click(QObject *) { close(); }

// The value is formatted with no group separator and shortest precision, then read back as an
// integer. For example, 3 becomes "3" and goes to page 3, while 2.5 becomes "2.5", fails the
// conversion and throws, so only a whole number reaches `gotoPage`.
void TF_Preview::NumEdit1Exit(QObject *)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = locale.toString(ui->NumEdit1->Value(), 'f', QLocale::FloatingPointShortest);
    bool ok = false;
    const int page = locale.toInt(text, &ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    ui->ppViewer1->gotoPage(page);
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    ui->L_Status->setText(ui->ppViewer1->statusText());
}

void TF_Preview::ppViewer1PageChange(QObject *)
{
    // The field follows the viewer; new pages may also let pending outline entries be placed.
    ui->NumEdit1->setValue(ui->ppViewer1->absolutePageNo());
    resolveOutline();
}

void TF_Preview::SpeedButton1Click(QObject *)
{
    m_print();
}

// This runs on every entry into the page field, but the report is generated only on the first
// entry after `FormShow` clears `m_executed`. The outline is installed before printing, so the
// wrapped header handlers are in place while the bands print.
void TF_Preview::NumEdit1Enter(QObject *)
{
    if (m_executed)
        return;
    norva::report::Report *report = ui->ppViewer1->report();
    if (!report)
        return;
    installOutline(report);
    report->print();
    m_executed = true;
}

void TF_Preview::FormShow(QObject *)
{
    // Clearing the flag here lets the focus call below regenerate the report on each show.
    m_executed = false;
    {
        // With signals blocked, selecting item 0 does not run `AdrockComboBox1Change`, so the zoom
        // set in the constructor stays and focus is not moved early.
        const QSignalBlocker quiet(ui->AdrockComboBox1);
        ui->AdrockComboBox1->setCurrentIndex(0);
    }
    ui->NumEdit1->setFocus(Qt::OtherFocusReason);
}

// The list item is matched by its text. An item ending in "%" sets that percentage, so "150%"
// becomes 150, and any other unmatched text leaves the zoom unchanged. Focus then returns to the
// page field so the keyboard keeps paging.
void TF_Preview::AdrockComboBox1Change(QObject *)
{
    PageViewer *v = ui->ppViewer1;
    const QString item = ui->AdrockComboBox1->currentText();
    if (item == u"Largura da Página")
        v->setZoomSetting(PageViewer::ZoomSetting::PageWidth);
    else if (item == u"Página Inteira")
        v->setZoomSetting(PageViewer::ZoomSetting::WholePage);
    else if (item == u"Tamanho Normal")
        v->setZoomPercentage(100);
    else if (item.endsWith(u'%'))
        v->setZoomPercentage(item.chopped(1).toInt());
    ui->NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::B_ImprimeClick(QObject *) { m_print(); }
void TF_Preview::B_SairClick(QObject *) { close(); }
// The menu items click the buttons, so they run through the same bound handlers.
void TF_Preview::Imprime1Click(QObject *) { ui->B_Imprime->click(); }
void TF_Preview::Irparapgina1Click(QObject *) { ui->NumEdit1->setFocus(Qt::ShortcutFocusReason); }
void TF_Preview::Zoom1Click(QObject *) { ui->AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }
void TF_Preview::Sair1Click(QObject *) { ui->B_Sair->click(); }

void TF_Preview::NumEdit1KeyDown(QObject *sender, int key, Qt::KeyboardModifiers modifiers)
{
    PageViewer *v = ui->ppViewer1;
    QScrollBar *vert = v->verticalScrollBar();
    QScrollBar *horz = v->horizontalScrollBar();
    // The bar's maximum is the range less the visible height: the bottom of the page.
    const int bottom = vert->maximum();
    // The keypad flag is ignored, so Ctrl+End on the numeric keypad counts, while Ctrl+Shift+End
    // does not.
    const bool onlyCtrl = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(sender);
        break;
    // Page Up scrolls ten single steps (with a step of 20, that is 200 pixels; `setValue` clamps
    // to the range). Already at the top, it goes to the previous page and shows that page's
    // bottom. Page Down mirrors this: at the bottom it goes to the next page's top.
    case Qt::Key_PageUp:
        if (vert->value() != 0) {
            vert->setValue(vert->value() - 10 * vert->singleStep());
        } else {
            v->priorPage();
            vert->setValue(vert->maximum());
        }
        break;
    case Qt::Key_PageDown:
        if (vert->value() != bottom) {
            vert->setValue(vert->value() + 10 * vert->singleStep());
        } else {
            v->nextPage();
            vert->setValue(0);
        }
        break;
    case Qt::Key_End:
        if (onlyCtrl)
            v->lastPage();
        else
            vert->setValue(bottom);
        break;
    case Qt::Key_Home:
        if (onlyCtrl)
            v->firstPage();
        else
            vert->setValue(0);
        break;
    case Qt::Key_Left:
        horz->setValue(horz->value() - horz->singleStep());
        break;
    case Qt::Key_Right:
        horz->setValue(horz->value() + horz->singleStep());
        break;
    case Qt::Key_Up:
        vert->setValue(vert->value() - vert->singleStep());
        break;
    case Qt::Key_Down:
        vert->setValue(vert->value() + vert->singleStep());
        break;
    default:
        break;
    }
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->NumEdit1) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The handler runs through `runHandler` around the field's key press. Returning false
            // lets the field still edit its text with the same key.
            Application::runHandler(ui->NumEdit1, [&] { NumEdit1KeyDown(ui->NumEdit1, key->key(), key->modifiers()); });
            return false; // the field still receives the key
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // The field would take Ctrl+Z (undo) and friends: the menu's shortcuts win.
            auto *key = static_cast<QKeyEvent *>(event);
            // Ignoring the override event keeps the field from claiming the key, so a matching
            // window shortcut fires. Returning true stops the field from seeing the event.
            const QKeySequence pressed(key->keyCombination());
            for (QAction *a : {ui->Imprime1, ui->Irparapgina1, ui->Zoom1, ui->Sair1, ui->Localizar1}) {
                if (a->shortcut() == pressed) {
                    event->ignore();
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows caused by the window system, such as restoring from minimised, skip `FormShow`, so the
    // report is not regenerated and focus is not reset.
    if (event->spontaneous())
        return;
    Application::runHandler(this, [this] { FormShow(this); });
}

// ---------------------------------------------------------------- search

int TF_Preview::LocalizaTexto(const QString &text)
{
    PageViewer *v = ui->ppViewer1;
    const int count = v->pageCount();
    if (text.isEmpty() || count == 0)
        return 0;
    // The loop starts with the page after the current one and ends on the current page. For
    // example, with 5 pages and page 2 showing, start is 1 and the pages checked are 3, 4, 5, 1,
    // 2. A match is case-insensitive and its page number is 1-based.
    const int start = std::max(0, v->absolutePageNo() - 1);
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        const QStringList texts = v->pages().page(index).texts();
        for (const QString &t : texts) {
            if (t.contains(text, Qt::CaseInsensitive)) {
                v->gotoPage(index + 1);
                ui->L_Status->setText(tr("\"%1\" na página %2").arg(text).arg(index + 1));
                return index + 1;
            }
        }
    }
    // While generation is still running, the message names how many pages were searched, since
    // later pages may still hold the text.
    ui->L_Status->setText(v->isGenerating() ? tr("\"%1\" não encontrado nas %n página(s) geradas até agora", nullptr, count).arg(text)
                                            : tr("\"%1\" não encontrado").arg(text));
    return 0;
}

// ---------------------------------------------------------------- outline

void TF_Preview::installOutline(norva::report::Report *report)
{
    // Any earlier wrapping is undone first, so a header is never wrapped twice and the saved
    // handlers stay the design's own.
    removeOutline();
    ui->TV_Estrutura->clear();
    m_outline.clear();
    m_outlineItems.clear();
    m_unresolved = 0;
    if (!report)
        return;
    m_outlineReport = report;
    norva::report::ReportDesign &design = report->design();
    for (size_t level = 0; level < design.groups.size(); ++level) {
        norva::report::Band *band = &design.groups[level]->header;
        const QString breakField = design.groups[level]->breakField;
        // The saved copy is restored by `removeOutline`; the lambda captures its own copy to call
        // before noting the header.
        m_savedHandlers.push_back({band, band->beforePrint});
        // The design's own handler first; then the header is noted with the page it starts.
        band->beforePrint = [this, band, level, breakField,
                             original = band->beforePrint](norva::report::PrintContext &ctx) {
            if (original)
                original(ctx);
            // Visibility is checked after the original handler runs, since that handler may hide
            // the band; hidden headers get no entry.
            if (!band->visible)
                return;
            // Only visible field-bound text and memo elements count. For example, values "Norte"
            // and "Recife" give the label "Norte - Recife" (cut to 80 characters) and the probe
            // "Norte". With no such values, the break field's value is used.
            QStringList values;
            for (const auto &e : band->elements) {
                if (!e->visible || e->field.isEmpty())
                    continue;
                if (e->kind != norva::report::ElementKind::DBText && e->kind != norva::report::ElementKind::Memo)
                    continue;
                const QString v = ctx.row.value(e->field).toString().trimmed();
                if (!v.isEmpty())
                    values << v;
            }
            if (values.isEmpty())
                values << ctx.row.value(breakField).toString();
            OutlineEntry entry;
            entry.level = int(level);
            entry.label = values.join(QStringLiteral(" - ")).left(80);
            entry.probe = values.first();
            entry.page = ctx.pageNumber;
            m_outline.push_back(entry);
            ++m_unresolved;
        };
    }
    // The unique connection keeps repeated installs from calling `resolveOutline` several times
    // per status change.
    connect(ui->ppViewer1, &PageViewer::statusChanged, this, &TF_Preview::resolveOutline, Qt::UniqueConnection);
}

void TF_Preview::removeOutline()
{
    // A report freed before the window took its design along.
    if (m_outlineReport) {
        for (SavedHandler &saved : m_savedHandlers)
            saved.band->beforePrint = std::move(saved.handler);
    }
    m_savedHandlers.clear();
    m_outlineReport = nullptr;
}

// A keep-together group may move to the next page after its header was noted: an entry is
// placed once that page exists, on the page whose texts hold the header's text.
void TF_Preview::resolveOutline()
{
    PageViewer *v = ui->ppViewer1;
    const int pages = v->pageCount();
    const bool done = !v->isGenerating();
    // Each placed entry pushes exactly one tree item, so `m_outlineItems[i]` belongs to
    // `m_outline[i]` and the loop resumes at the first unplaced entry. While generating, it stops
    // at the first entry whose next page is missing, keeping the outline in report order.
    for (size_t i = m_outlineItems.size(); i < m_outline.size(); ++i) {
        OutlineEntry &e = m_outline[i];
        if (!done && e.page + 1 > pages)
            break; // the next page is not laid out yet
        auto holds = [&](int page) {
            if (page < 1 || page > pages)
                return false;
            const QStringList texts = v->pages().page(page - 1).texts();
            return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(e.probe); });
        };
        // The probe check is case-sensitive. For example, a header noted on page 4 whose text is
        // not on page 4 but is on page 5 is placed on page 5. If neither page holds the text, it
        // stays on page 4.
        if (!holds(e.page) && holds(e.page + 1))
            ++e.page;
        e.resolved = true;
        --m_unresolved;

        QTreeWidgetItem *parent = nullptr;
        // The parent is the nearest earlier item of a lower level. For example, levels 0, 1, 1, 0,
        // 1 put the second and third items under the first and the fifth under the fourth. A level
        // with no lower item above it goes to the top.
        for (size_t j = m_outlineItems.size(); j-- > 0;) {
            if (m_outline[j].level < e.level) {
                parent = m_outlineItems[j];
                break;
            }
        }
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->TV_Estrutura);
        item->setText(0, e.label);
        item->setToolTip(0, tr("Página %1").arg(e.page));
        // The page is kept in the item for `goToOutlineItem`; the tooltip shows it.
        item->setData(0, Qt::UserRole, e.page);
        m_outlineItems.push_back(item);
    }
}

void TF_Preview::goToOutlineItem(QTreeWidgetItem *item)
{
    // Activation with no current item does nothing.
    if (!item)
        return;
    ui->ppViewer1->gotoPage(item->data(0, Qt::UserRole).toInt());
    ui->NumEdit1->setFocus(Qt::OtherFocusReason);
}
