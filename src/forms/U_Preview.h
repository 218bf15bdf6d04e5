#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TNumEdit;

namespace norva::report {
class PageViewer;
class Report;
} // namespace norva::report

namespace Ui {
class F_Preview;
}

// Shows a report on screen, maximised and modal: page navigation, a page-number field, the
// zoom list, printing and the status line; besides, an outline of the report's groups and a
// text search across the pages. The pages are generated into the viewer on the first entry
// into the page field, so page 1 shows while later pages are still being laid out.
class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Shows the report (its device already set to "Screen") and returns when the window
    // closes. The caller keeps the report.
    void Execute(norva::report::Report *report);

    bool Executed() const { return m_executed; }

    // --- components ---
    norva::report::PageViewer *ppViewer1() const;
    TNumEdit *NumEdit1() const;
    QComboBox *AdrockComboBox1() const;
    QLabel *L_Status() const;
    QToolButton *B_Imprime() const;
    QToolButton *B_Sair() const;
    QToolButton *SpeedButton3() const;
    QToolButton *SpeedButton4() const;
    QToolButton *SpeedButton5() const;
    QToolButton *SpeedButton6() const;
    QMenu *PopupMenu1() const { return m_popupMenu1; }
    QAction *Imprime1() const;
    QAction *Irparapgina1() const;
    QAction *Zoom1() const;
    QAction *Sair1() const;
    QTreeWidget *TV_Estrutura() const;
    QLineEdit *E_Localiza() const;

    // --- handlers ---
    void SpeedButton3Click(QObject *sender);
    void SpeedButton4Click(QObject *sender);
    void SpeedButton5Click(QObject *sender);
    void SpeedButton6Click(QObject *sender);
    void SpeedButton2Click(QObject *sender);
    void NumEdit1Exit(QObject *sender);
    void ppViewer1StatusChange(QObject *sender);
    void ppViewer1PageChange(QObject *sender);
    void SpeedButton1Click(QObject *sender);
    void NumEdit1Enter(QObject *sender);
    void FormShow(QObject *sender);
    void AdrockComboBox1Change(QObject *sender);
    void B_ImprimeClick(QObject *sender);
    void B_SairClick(QObject *sender);
    void Imprime1Click(QObject *sender);
    void Irparapgina1Click(QObject *sender);
    void Zoom1Click(QObject *sender);
    void Sair1Click(QObject *sender);
    // Key is the key code; modifiers the shift state.
    void NumEdit1KeyDown(QObject *sender, int key, Qt::KeyboardModifiers modifiers);

    // Text search over the pages laid out so far, from the page after the current one,
    // wrapping; shows the page found. Returns its number, 0 when the text is not there.
    int LocalizaTexto(const QString &text);

    // An entry of the outline: a group header and the page it starts on.
    struct OutlineEntry
    {
        int level = 0;
        QString label;
        QString probe; // a text of the header, to confirm the page it landed on
        int page = 0;
        bool resolved = false;
    };
    const std::vector<OutlineEntry> &outline() const { return m_outline; }

    // Printing goes through here (tests replace it).
    void setPrintAction(std::function<void()> action) { m_print = std::move(action); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void installOutline(norva::report::Report *report);
    void removeOutline();
    void resolveOutline();
    void goToOutlineItem(QTreeWidgetItem *item);

    std::unique_ptr<Ui::F_Preview> ui;
    QMenu *m_popupMenu1 = nullptr;
    bool m_executed = false;
    std::function<void()> m_print;

    struct SavedHandler;
    std::vector<SavedHandler> m_savedHandlers;
    QPointer<norva::report::Report> m_outlineReport;
    std::vector<OutlineEntry> m_outline;
    std::vector<QTreeWidgetItem *> m_outlineItems;
    size_t m_unresolved = 0;
};

// The module's preview window, while one is shown through the report window base.
extern TF_Preview *F_Preview;
