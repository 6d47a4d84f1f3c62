// A write-off and its reversal, through the common write-off screen's
// module and through the receivables reversal: after the reversal the cash,
// the document's columns and the movements' status rows are as before the
// write-off, whatever the write-off paid (a fine, a discount, a short
// payment) and whatever the document carried; one document of a grouped
// movement is not reversed alone, nor one whose write-off should have posted
// to cash and left no movement; a document changed since it was listed is
// not written off.

#include "core/SqlHelpers.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/EstornoBaixaReceber.h"
#include "finance/receivables/TDMDoc.h"
#include "finance/tests/ApoioReceber.h"

#include <gtest/gtest.h>

namespace {

struct EstornoBaixa : ::testing::Test, kv::test::BancoReceber {
    QObject dono;
    TDMDoc *modulo = kv::CriaDataModule<TDMDoc>(&dono);

    EstornoBaixa()
    {
        Documento(901, "LA", 1, "100");
        // What another write-off or screen may have left on it.
        tdb.exec("update doc set docbancod = 1, docag = '0001', doccc = '123-4', doc_cart_codigo = 3, "
                 "docdonocxcod = 2, docdpag = null where doccod = 901");
    }

    // The register's cash: the movements in effect, signed.
    QString Caixa() const
    {
        return noBanco("select round(coalesce(sum(cxmv_vlnat), 0), 2) from sd.vw_cxmv where cxmv_cx_cod = 1");
    }
    // The columns a write-off writes.
    QString Colunas() const
    {
        return noBanco("select concat_ws(' ', docsta, coalesce(docdpag::text, '-'), coalesce(docdbai::text, '-'), "
                       "docdescb, docjurosb, docv, doc_conta_id, doc_cc_id, doctccod, docbancod, docag, doccc, docobs, "
                       "doc_cart_codigo, docdonocxcod, coalesce(docprovisionado, '-'), coalesce(doccxmvcod::text, '-'))"
                       " from doc where doccod = 901");
    }
    // No movement keeps more than one open status row, and a cancelled one
    // keeps no open 'B' row.
    QString HistoricoMovimentos() const
    {
        return noBanco("select coalesce(bool_and((select count(*) from cxmvs where cxmvscxmvcod = cxmvcod and "
                       "cxmvsdhf is null) <= 1 and not (cxmvsta = 'X' and exists (select 1 from cxmvs where "
                       "cxmvscxmvcod = cxmvcod and cxmvsdhf is null and cxmvscxmvsta = 'B'))), true) from cxmv");
    }
};

TEST_F(EstornoBaixa, TheReversalGivesBackExactlyWhatTheWriteOffTook)
{
    using Linha = kv::test::BancoReceber::Linha;
    const struct Caso {
        const char *nome;
        Linha linha;
        const char *provisionado;
        // What the common screen lists as paid: face less discount plus
        // interest.
        const char *listado;
    } casos[] = {
        {"a fine the interest column does not hold", {901, "107", "2026-03-25", "0", "0"}, nullptr, "100"},
        {"a discount", {901, "90", "2026-03-25", "10", "0"}, nullptr, "90"},
        {"interest", {901, "104", "2026-03-25", "0", "4"}, nullptr, "104"},
        {"a short payment", {901, "80", "2026-03-25", "0", "0"}, nullptr, "100"},
        {"a provisioned document", {901, "100", "2026-03-25", "0", "0"}, "S", "100"},
    };
    for (const bool pelaTelaComum : {true, false}) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (pelaTelaComum ? " (common screen)" : " (reversal screen)"));
            tdb.exec(QStringLiteral("update doc set docprovisionado = %1 where doccod = 901")
                         .arg(c.provisionado ? QStringLiteral("'S'") : QStringLiteral("null")));
            const QString caixa = Caixa(), colunas = Colunas();
            ASSERT_TRUE(modulo->BaixarDocumentos(Lote({c.linha}).get(), 1, kv::LadoReceber, false, false, false));
            ASSERT_NE(Colunas(), colunas);
            if (pelaTelaComum) {
                // The reversal gives back the movement's own value, not the
                // one listed.
                ASSERT_TRUE(modulo->EstornarBaixas(Lote({{901, c.listado}}).get(), kv::LadoReceber));
            } else {
                kv::EstornaBaixaReceber(this, 901, 10, QDateTime(QDate(2026, 3, 27), QTime(9, 0)));
            }
            EXPECT_EQ(Caixa(), caixa);
            EXPECT_EQ(Colunas(), colunas);
            EXPECT_EQ(HistoricoMovimentos(), "t");
        }
    }
}

TEST_F(EstornoBaixa, OneDocumentOfAGroupedMovementIsNotReversedAlone)
{
    // 901 and 902 settled by one movement, as a grouped custody posts it.
    Documento(902, "BA", 1, "50");
    tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-25' where doccod = 901");
    Movimento(850, 1, "CR", 1, "150", "2026-03-25");
    tdb.exec("update doc set doccxmvcod = 850 where doccod in (901, 902)");
    const QString antes = Situacao() + Caixa();
    EXPECT_EQ(Falha([&] { kv::EstornaBaixaReceber(this, 901, 10, QDateTime(QDate(2026, 3, 27), QTime(9, 0))); }),
              "A baixa do documento: 901 foi lançada no caixa em um só movimento com outros documentos (NF902) e não "
              "pode ser estornada sozinha.");
    EXPECT_EQ(Falha([&] { modulo->EstornarBaixas(Lote({{902, "50"}}).get(), kv::LadoReceber); }),
              "A baixa do documento: 902 foi lançada no caixa em um só movimento com outros documentos (NF901) e não "
              "pode ser estornada sozinha.");
    EXPECT_EQ(Situacao() + Caixa(), antes);
}

// Written off by a plain update (the write-off keeps what the document was)
// with no movement at all: a collection type that posts to cash means the
// money went in somewhere this reversal cannot see, and it refuses rather
// than reopen the document silently.
TEST_F(EstornoBaixa, AWriteOffThatShouldHavePostedToCashAndLeftNoMovementIsRefused)
{
    const struct Caso {
        const char *nome;
        int cobranca;
        const char *antes;
        const char *depois; // status after, or the refusal
    } casos[] = {
        {"cash type from open", 1, "LA",
         "A baixa do documento: 901 não pode ser estornada: o seu tipo de cobrança lança no caixa e o movimento "
         "desta baixa não foi encontrado."},
        {"cash type from advanced", 1, "AN", "AN"},
        {"cash type from custody", 3, "CS", "CS"},
        {"bank slip from open", 2, "LA", "LA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec(QStringLiteral("delete from docbai; update doc set docsta = '%1', doctccod = %2, docdbai = null "
                                "where doccod = 901; update doc set docsta = 'BA', docdbai = '2026-03-25 10:00' "
                                "where doccod = 901")
                     .arg(QLatin1String(c.antes))
                     .arg(c.cobranca));
        const QString refusal =
            Falha([&] { kv::EstornaBaixaReceber(this, 901, 10, QDateTime(QDate(2026, 3, 27), QTime(9, 0))); });
        const QString status = noBanco("select docsta from doc where doccod = 901");
        EXPECT_EQ(refusal.isEmpty() ? status : refusal, QString::fromUtf8(c.depois));
        if (!refusal.isEmpty())
            EXPECT_EQ(status, "BA");
    }
}

TEST_F(EstornoBaixa, TheReversalIsJudgedByTheMovementsDayNotTheBatchsRunTime)
{
    // Written off now, paid and counted on 25/03; register 1 then closed up
    // to 25/03.
    ASSERT_TRUE(modulo->BaixarDocumentos(Lote({{901, "100"}}).get(), 1, kv::LadoReceber, false, false, false));
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 1, '2026-03-25')");
    const QString antes = Situacao() + Caixa();
    EXPECT_EQ(Falha([&] { kv::EstornaBaixaReceber(this, 901, 10, QDateTime(QDate(2026, 3, 27), QTime(9, 0))); }),
              "A baixa do documento: 901  não pode ser estornada, o caixa deste movimento já está fechado.");
    EXPECT_EQ(Situacao() + Caixa(), antes);
}

TEST_F(EstornoBaixa, ADocumentRenegotiatedOrCancelledSinceItWasListedIsNotWrittenOff)
{
    for (const char *status : {"RN", "EX", "AC"}) {
        SCOPED_TRACE(status);
        Documento(902, "LA", 1, "50");
        const auto lote = Lote({{902, "50"}, {901, "100"}});
        tdb.exec(QStringLiteral("update doc set docsta = '%1' where doccod = 901").arg(QLatin1String(status)));
        const QString antes = Situacao() + noBanco("select count(*) from cxmv");
        EXPECT_EQ(Falha([&] { modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false); }),
                  "O Documento: NF901 foi alterado por outro usuário e não pode ser baixado. Consulte os documentos "
                  "novamente.");
        EXPECT_EQ(Situacao() + noBanco("select count(*) from cxmv"), antes);
        tdb.exec("update doc set docsta = 'LA' where doccod = 901; delete from docs where docsdoccod = 902; "
                 "delete from doc where doccod = 902");
    }
}

} // namespace
