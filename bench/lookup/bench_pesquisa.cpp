// Opening the family lookup of the report over a large family table, and searching in it.
// The grid fetches rows as it scrolls, so neither should depend on the table's size.

#include "C_PesquisaGlobal5Report.h"
#include "PlantDatabaseSqlite.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int familyCount = 100000;

const QString familyLookupSql = QStringLiteral(
    "SELECT CODIGO_FAMILIA \"Código\", DESCRICAO \"Descrição\", ativo FROM NORVA_PCP.FAMILIA");

struct Plant
{
    Plant()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_host"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        norva::plantdb::createSchema(db);
        norva::plantdb::initializeSqliteConnection(db);
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO FAMILIA VALUES (?, ?, ?, ?)"));
        for (int i = 1; i <= familyCount; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("FAMILIA %1 %2").arg(i % 2 ? "BOVINA" : "SUINA").arg(i));
            q.addBindValue(i % 10 ? 1 : 0);
            q.exec();
        }
        db.commit();
        module = std::make_unique<norva::db::Database>();
        module->setDatabaseName(QStringLiteral("Data_Base"));
        module->adopt(QStringLiteral("bench_host"));
    }
    std::unique_ptr<norva::db::Database> module;
};

// Runs action inside the dialog's modal loop, once it is shown.
void whenShown(QDialog *dialog, std::function<void()> action)
{
    auto *timer = new QTimer(dialog);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, dialog, action = std::move(action)] {
        if (!dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

Plant &plant()
{
    static Plant p;
    return p;
}

// Open: wrapping and opening the caller's query, filling the lists and the opening search.
void BM_OpenFamilyLookup(benchmark::State &state)
{
    plant();
    TF_PesquisaGlobal5Report dlg;
    for (auto _ : state) {
        dlg.parametrosPesquisa.Sql = familyLookupSql;
        whenShown(&dlg, [&dlg] { dlg.reject(); });
        benchmark::DoNotOptimize(dlg.Open());
    }
}
BENCHMARK(BM_OpenFamilyLookup)->Unit(benchmark::kMillisecond);

// One search typed by the user ("Contendo" on the description), several rows found.
void BM_SearchFamilyLookup(benchmark::State &state)
{
    plant();
    TF_PesquisaGlobal5Report dlg;
    dlg.parametrosPesquisa.Sql = familyLookupSql;
    const QString word = QString::fromStdString(std::to_string(state.range(0)));
    whenShown(&dlg, [&] {
        dlg.findChild<QLineEdit *>(QStringLiteral("Word_Search"))->setText(QStringLiteral("BOVINA ") + word);
        for (auto _ : state) {
            dlg.B_LocalizaClick();
            QApplication::processEvents(); // the grid lays out its first rows
        }
        dlg.reject();
    });
    dlg.Open();
}
// 1: thousands of rows match (prefix of many codes); 99999: one row matches.
BENCHMARK(BM_SearchFamilyLookup)->Arg(1)->Arg(99999)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
