// Code lookups of the grids on a product register of 1,000,000 rows against
// the same on 1,000 rows: a lookup column of an item grid and the key lookup
// of an entry panel. One pass of each types an existing code and leaves it
// (the code is checked and the description filled), then opens the search
// with Space, types three letters in the description column, lets the
// typing pause end once (fired by hand, not waited for) and leaves with Esc.
// The ratio of the medians is printed at the end; the goal is under 2.
//
// In both tables one row in a thousand holds the searched letters, spread
// evenly; the searches run on the server with the limit in the statement and
// the trigram index on the searched expression.
//
// Needs a running cluster: KV_PGHOST and KV_PGPORT as the test command sets
// them; a database is created for the run and dropped after it.
#include "core/TCriadorLookup.h"
#include "core/TCriadorLookupGrid.h"
#include "core/TPainelGRID.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/TFormL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include "ApoioBench.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_painel_bench")};
    TDatabase &db = banco.db;

    Fixture()
    {
        banco.criaCadastro(QStringLiteral("pro_mil"), QStringLiteral("procod"), QStringLiteral("prodes"), 1000);
        banco.criaCadastro(QStringLiteral("pro_milhao"), QStringLiteral("procod"), QStringLiteral("prodes"),
                           1000000);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

using kv::bench::tecla;

// Types "xyz" in the description column of the open search, lets the pause
// end and leaves; the rows it listed.
kv::ModalAnswer buscaXYZ(int &achadas)
{
    return kv::ModalAnswer::with<TFormL>([&achadas](TFormL &form) {
        QCoreApplication::processEvents();
        form.DBGridB->SetSelectedIndex(1);
        for (const char *letra : {"x", "y", "z"})
            tecla(form.DBGridB, Qt::Key_X + (letra[0] - 'x'), QString::fromLatin1(letra));
        form.Timer1Timer(form.Timer1);
        QCoreApplication::processEvents();
        achadas = form.QueryLoc.RecordCount();
        tecla(form.DBGridB, Qt::Key_Escape, QString(QChar(27)));
    });
}

int codigoDe(const QString &tabela)
{
    return tabela == QLatin1String("pro_mil") ? 500 : 500500;
}

// An item grid with a product column: a typed code checked on leaving the
// column, then Space's search.
int colunaDaGrade(const QString &tabela)
{
    TQuery itens;
    itens.SetDatabase(&fixture().db);
    itens.SetCachedUpdates(true);
    itens.SQL.SetText(QStringLiteral("select cast(null as integer) as procod, cast(null as varchar(60)) as prodes, "
                                     "cast(null as integer) as qtde where false"));
    itens.Open();
    TDataSource fonte(&itens);
    TForm form;
    auto *grade = new TDBGrid(&form);
    grade->SetDataSource(&fonte);
    TCriadorLookupGrid lookups(grade);
    lookups.AdicionarColuna(
        grade->Columns(0),
        [tabela](QObject *, int, quint8 tipo, QString &sql) {
            if (tipo == 1)
                sql = QStringLiteral("select prodes from %1 where procod = :0").arg(tabela);
            else if (tipo == 2)
                sql = QStringLiteral("select procod, prodes from %1 where cast(procod as varchar(20)) like :0 "
                                     "order by procod")
                          .arg(tabela);
        },
        {itens.FieldByName("prodes")});
    itens.Append();
    itens.FieldByName("procod")->SetAsInteger(codigoDe(tabela));
    grade->SetSelectedIndex(0);
    grade->SetSelectedIndex(2);  // leaving the column checks the code
    if (itens.FieldByName("prodes")->AsString().isEmpty())
        std::fprintf(stderr, "code not found in %s\n", qPrintable(tabela));
    int achadas = 0;
    kv::ModalScript script;
    script.answer(buscaXYZ(achadas));
    grade->SetSelectedIndex(0);
    QChar espaco(' ');
    lookups.GridKeyPress(grade, espaco);
    return achadas;
}

// An entry panel whose key is a product code with its lookup: a typed code
// checked on leaving the edit, then Space's search.
int chaveDoPainel(const QString &tabela)
{
    TQuery itens;
    itens.SetDatabase(&fixture().db);
    itens.SetCachedUpdates(true);
    itens.SQL.SetText(QStringLiteral("select cast(null as integer) as procod, cast(null as integer) as qtde "
                                     "where false"));
    itens.Open();
    TDataSource fonte(&itens);
    TForm form;
    auto *grade = new TDBGrid(&form);
    grade->SetDataSource(&fonte);
    auto *codigo = new TEdit(&form);
    auto *descricao = new TEdit(&form);
    auto *qtde = new TEdit(&form);
    auto *botao = new TButton(&form);
    auto *lookup = new TCriadorLookup(codigo, {descricao}, botao,
                                      TCriadorSQL(tabela, QStringLiteral("procod"), QStringLiteral("prodes")).Provedor());
    TPainelGRID painel(grade);
    painel.DefinirLookup(lookup);
    painel.AdicionarCampo(itens.FieldByName("procod"), codigo, 0, 0);
    painel.AdicionarCampo(itens.FieldByName("qtde"), qtde, 2, 0);
    codigo->SetText(QString::number(codigoDe(tabela)));
    codigo->OnExit(codigo);
    if (descricao->Text().isEmpty())
        std::fprintf(stderr, "code not found in %s\n", qPrintable(tabela));
    int achadas = 0;
    kv::ModalScript script;
    script.answer(buscaXYZ(achadas));
    lookup->ExecutarLookup(botao);
    return achadas;
}

kv::bench::Medianas resultadoColuna, resultadoPainel;

void BM_ColunaLookupMilhaoContraMil(benchmark::State &state)
{
    fixture();
    resultadoColuna = kv::bench::medeMilContraMilhao(state, &colunaDaGrade, QStringLiteral("pro_mil"),
                                                     QStringLiteral("pro_milhao"));
}

void BM_ChavePainelMilhaoContraMil(benchmark::State &state)
{
    fixture();
    resultadoPainel = kv::bench::medeMilContraMilhao(state, &chaveDoPainel, QStringLiteral("pro_mil"),
                                                     QStringLiteral("pro_milhao"));
}

BENCHMARK(BM_ColunaLookupMilhaoContraMil)->MinTime(5.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChavePainelMilhaoContraMil)->MinTime(5.0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        kv::bench::imprimeRazao("Grid lookup column", resultadoColuna);
        kv::bench::imprimeRazao("Entry panel key lookup", resultadoPainel);
    });
}
