// The counter sale's invoice print: the company's choice of the printer
// turned into the dispatcher's twelve arguments, and the whole road through
// the registered hooks to the text layout of the invoice's operation.
#include "printing/NotaFiscalBalcao.h"

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"

#include <gtest/gtest.h>

namespace {

const QString kFiltro = QStringLiteral("nfnum = 1001 and nfserie = '1' and nfparcod = 100 and nfempparcod = 1");

// What the dispatcher received, one text per call.
struct DespachoGravado : kv::test::BaseImpressao {
    QStringList chamadas;
    DespachoGravado()
    {
        kv::ImprimeNotaFiscalHook = [this](const QString &empresa, const QString &condicao1,
                                           const QString &condicaoItem, const QString &condicao2,
                                           const QString &condicao3, QChar natureza, const QString &impressora,
                                           const QString &nota, const QString &filtro, const QString &status,
                                           bool informa, bool rascunho) {
            chamadas << QStringList{empresa, condicao1, condicaoItem, condicao2, condicao3, natureza, impressora,
                                    nota, filtro, status, QString::number(informa), QString::number(rascunho)}
                            .join(u'|');
        };
        tdb.exec(QStringLiteral("insert into par (parcod, pardes) values (7, 'FILIAL'); insert into emp (empparcod) "
                                "values (7); insert into conf (confempparcod) values (7) on conflict do nothing;"));
    }
    ~DespachoGravado() { kv::ImprimeNotaFiscalHook = {}; }
};

// 'S' asks for the printer of each layout code and shows the count; any
// other value, none, or no configuration row: each layout's printer, no
// count. The choice is the logged company's even when the order's company
// asks otherwise.
TEST(NotaFiscalBalcao, TheLoggedCompanysChoiceBecomesTheDispatchersArguments)
{
    const struct Caso {
        const char *configuracao;   // of the logged company; null: no row
        const char *filial;         // of company 7, the order's
        const char *esperado;
    } casos[] = {
        {"'S'", "'N'", "7|%1||||S|Escolhe||||1|1"},
        {"'N'", "'S'", "7|%1||||S|||||0|1"},
        {"''", "'S'", "7|%1||||S|||||0|1"},
        {"null", "'S'", "7|%1||||S|||||0|1"},
        {"'s'", "'S'", "7|%1||||S|||||0|1"},
        {nullptr, "'S'", "7|%1||||S|||||0|1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.configuracao ? c.configuracao : "no row");
        DespachoGravado d;
        d.tdb.exec(QStringLiteral("update conf set conf_balcao_nf_escolhe_impr = %1 where confempparcod = 7")
                       .arg(QString::fromLatin1(c.filial)));
        if (c.configuracao)
            d.tdb.exec(QStringLiteral("update conf set conf_balcao_nf_escolhe_impr = %1 where confempparcod = 1")
                           .arg(QString::fromLatin1(c.configuracao)));
        else
            d.tdb.exec(QStringLiteral("delete from conf where confempparcod = 1"));
        kv::ImprimeNotaFiscalBalcao(kFiltro, QStringLiteral("7"));
        EXPECT_EQ(d.chamadas, QStringList{QString::fromLatin1(c.esperado).arg(kFiltro)});
    }
}

// Through the hooks the program's start fills: the invoice of operation 510
// reaches layout 21 through the real dispatcher, on the layout's printer, or
// on the one the user picks (with the count message) when the company asks.
TEST(NotaFiscalBalcao, TheCounterPrintReachesTheLayoutOfTheInvoicesOperation)
{
    for (const bool escolhe : {false, true}) {
        SCOPED_TRACE(escolhe);
        kv::test::BaseImpressao b;
        kv::test::ImpressaoRegistrada registrada;
        const QString porta = b.PortaArquivo(QStringLiteral("LPT1"), b.NaMesa(QStringLiteral("lpt1.prn")));
        b.tdb.exec(QStringLiteral(R"(
update conf set conf_balcao_nf_escolhe_impr = '%1' where confempparcod = 1;
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 510, 21);
insert into el (elempparcod, ellaycod, elseq, elserie, elimp, elqinf) values (1, 21, 0, '1', '%2', 40);
insert into pro (procod, prodes, proref) values (10, 'ARROZ TIPO 1 5KG', 'ARZ5');
insert into est (estprocod, estempparcod) values (10, 1);
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  values (10, 10, 'FD', 'P', 10, 1, 10);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfvc)
  values (11, 1, 100, 1001, '1', 510, 'FT', '2026-03-09', 59.8);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfigtcfopcod)
  values (11, 10, 10, 'FD', 2, 59.8, 29.9, 5102);
)")
                       .arg(escolhe ? "S" : "N", escolhe ? "" : porta));
        b.respostas << porta;
        kv::ModalScript script;
        script.press("&OK");
        ImprimeNotaFiscalBalcao(kFiltro, QStringLiteral("1"));
        EXPECT_EQ(b.escolhas, escolhe ? QStringList{"Prepare a impressora com o Layout : 21"} : QStringList{});
        ASSERT_EQ(script.shown().size(), escolhe ? 1u : 0u);
        if (escolhe) {
            EXPECT_TRUE(script.last().text.endsWith(QStringLiteral("Foi impressa 1 Nota Fiscal.")));
        }
        const QByteArray saida = kv::test::LeArquivo(b.NaMesa(QStringLiteral("lpt1.prn")));
        EXPECT_TRUE(saida.contains("10      ARROZ TIPO 1 5KG")) << saida.constData();
        EXPECT_EQ(b.noBanco("select nfsta from nf where nfnum = 1001"), "IM");

    }
}

} // namespace
