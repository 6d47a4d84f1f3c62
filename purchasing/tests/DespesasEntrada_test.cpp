// The other expenses of an entry: the panel's checks and the rows it writes
// with the tab's total, an expense already stored or already keyed, and the
// save's steps: the apportionment over the lines, the check of the expenses
// spread by hand, and the freight bill among them.

#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ModalScript.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "purchasing/tests/ApoioGravacaoEntrada.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

namespace {

using kv::CampoDespesaEntrada;
using kv::Decimal;

// Takes everything after the first newline of the dialog's text, so the comparisons skip its first
// line; a text with no newline gives an empty string.
QString mensagem(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Each test gets an entry being saved on the fixture's database, a query over that entry's expense
// rows, and the expense rules built over the entry's header and that query.
struct Despesas : ::testing::Test, kv::test::BancoEntrada {
    kv::test::EntradaEmGravacao entrada{&db};
    TQuery despesas;
    std::unique_ptr<kv::DespesasEntrada> regras;

    Despesas()
    {
        // A freight bill apportioned by value, a service spread by hand, a
        // tax guide that takes part in neither.
        tdb.exec(R"(
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnftrat, opnfsit) values
  (20, 'FRETE', 'E', 'CT', 'G', 'CT', 2, 5, 'S', 'G', 'A'),
  (21, 'SERVICO', 'E', 'SE', 'G', 'NF', 2, 5, 'S', 'P', 'A'),
  (22, 'GUIA ST', 'E', 'ST', 'G', 'NF', 2, 5, 'N', 'N', 'A');
insert into nfod (nfodnfcod, nfodnfempparcod, nfodforparcod, nfodnum, nfodserie, nfodopnfcod, nfodvc) values
  (700, 10, 21, 55, '1', 20, 80);
)");
        despesas.SetDatabase(&db);
        // With cached updates, written, corrected and deleted rows stay in the dataset, which is
        // where the tests count and read them.
        despesas.SetCachedUpdates(true);
        // The four parameters pick one entry's rows by number, series, supplier and company.
        // nfodobs is a computed empty column, and the written row later carries the automatic note
        // in it.
        despesas.SQL.SetText(QStringLiteral("select *,cast('' as varchar) as nfodobs from nfod where "
                                            "(nfodnfnum = :0) and (nfodnfserie = :1) and (nfodnfparcod =:2) and "
                                            "(nfodnfempparcod = :3)"));
        regras = std::make_unique<kv::DespesasEntrada>(entrada.nota, despesas);
        // Every date check is measured against this clock. The launch time of a written row is
        // 15/06 10:30, and an issue date of 16/06 counts as later than today.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:00-03"));
    }
    // A new entry with its expenses opened empty.
    void novo(const char *produtos = "1000")
    {
        entrada.novo(1);
        cabecalho("nfvlpro", produtos);
        despesas.Close();
        // Number 0, an empty series and supplier 0 are expected to open an empty dataset for
        // company 10, as the refusal test checks with IsEmpty.
        despesas.Params[0].SetAsInteger(0);
        despesas.Params[1].SetAsString(QString());
        despesas.Params[2].SetAsInteger(0);
        despesas.Params[3].SetAsInteger(10);
        despesas.Open();
        // The rules object outlives each call to novo, and tests that start a second entry would
        // otherwise carry the previous total into it.
        regras->Total = Decimal();
    }
    void cabecalho(const char *coluna, const char *valor)
    {
        entrada.nota.FieldByName(QString::fromLatin1(coluna))
            ->SetAsDecimal(Decimal::fromString(QString::fromLatin1(valor)));
    }
    // An expense of the operation from Bebidas (21), dated in June.
    void painel(int operacao, const char *numero, const char *valor, const char *vencimento = "30/06/2026")
    {
        kv::PainelDespesaEntrada &p = regras->Painel;
        // Starting from a default panel keeps fields set by an earlier case, such as the ICMS base
        // and value, from leaking into the next case.
        p = kv::PainelDespesaEntrada();
        p.Operacao = QString::number(operacao);
        p.Fornecedor = QStringLiteral("21");
        p.Nota = QString::fromLatin1(numero);
        p.Serie = QStringLiteral("1");
        // Issue 10/06 comes before exit 11/06, which comes before the clock's 15/06. The default
        // due date of 30/06 is after the exit, so a plain panel passes every date check without a
        // question.
        p.Emissao = QStringLiteral("10/06/2026");
        p.Saida = QStringLiteral("11/06/2026");
        p.Cobranca = QStringLiteral("1");
        p.Valor = QString::fromLatin1(valor);
        p.Vencimento = QString::fromLatin1(vencimento);
    }
    // An expense keyed and written, no question asked.
    void despesa(int operacao, const char *numero, const char *valor)
    {
        painel(operacao, numero, valor);
        // A failed ASSERT here returns only from this helper, and the test goes on to its next
        // line.
        ASSERT_TRUE(regras->LancaDespesa());
    }
    QString linhas(const char *coluna)
    {
        QStringList v;
        // Walks the lines from first to last and leaves the cursor at Eof. The result is one
        // space-joined text per column, e.g. "3 7".
        for (entrada.itens.First(); !entrada.itens.Eof(); entrada.itens.Next())
            v << entrada.campo(coluna);
        return v.join(QLatin1Char(' '));
    }
};

TEST_F(Despesas, AnExpenseIsWrittenWithItsPanelAndTheTotalFollowsCorrectionsAndDeletions)
{
    novo();
    painel(21, "77", "50,00");
    // An empty ICMS base is expected to be written as a zero decimal (see below).
    regras->Painel.BaseICMS = QString();
    // After a write, focus goes back to the operation and the number is cleared for the next
    // expense.
    EXPECT_TRUE(regras->LancaDespesa());
    EXPECT_EQ(regras->Foco, CampoDespesaEntrada::Operacao);
    EXPECT_TRUE(regras->Painel.Nota.isEmpty());
    const auto col = [this](const char *c) { return despesas.FieldByName(QString::fromLatin1(c))->AsString(); };
    // Company 10 comes from the entry. Operation, supplier, number, series and collection type
    // come from the panel. The three descriptions are looked up from the operation, the supplier
    // and the collection type.
    EXPECT_EQ(QStringList({col("nfodnfempparcod"), col("nfodopnfcod"), col("nfodforparcod"), col("nfodnum"),
                           col("nfodserie"), col("nfodtccod"), col("nfodobs"), col("opnfdes"), col("pardes"),
                           col("tcdes")}),
              QStringList({"10", "21", "21", "77", "1", "1", "Lancamento automatico ref despesas entrada mercadoria",
                           "SERVICO", "BEBIDAS LTDA", "BOLETO"}));
    EXPECT_EQ(despesas.FieldByName(QStringLiteral("nfoddvenc"))->AsDate(), QDate(2026, 6, 30));
    EXPECT_EQ(despesas.FieldByName(QStringLiteral("nfoddlan"))->AsDateTime(),
              QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    EXPECT_EQ(despesas.FieldByName(QStringLiteral("nfodbcicms"))->AsDecimal(), Decimal());
    despesa(20, "78", "100");
    // 50 from number 77 plus 100 from number 78.
    EXPECT_EQ(regras->Total, Decimal(150));

    // The same issuer, number and series: corrected, the total with it.
    painel(20, "78", "", "");
    {
        kv::ModalScript script;
        script.press("&Alterar");
        // Leaving the field with an issuer, number and series already keyed asks whether to change
        // or delete. "&Alterar" loads the row back into the panel, showing the value formatted
        // with a comma.
        regras->SaiCampo();
    }
    EXPECT_EQ(regras->Painel.Valor, "100,00");
    EXPECT_EQ(regras->Painel.Vencimento, "30/06/2026");
    regras->Painel.Valor = QStringLiteral("120");
    EXPECT_TRUE(regras->LancaDespesa());
    EXPECT_EQ(despesas.RecordCount(), 2);
    // The correction replaces the row of 100 rather than adding one, so the total is 50 + 120 =
    // 170.
    EXPECT_EQ(regras->Total, Decimal(170));

    // ... or deleted.
    painel(21, "77", "", "");
    {
        kv::ModalScript script;
        // "&Excluir" is followed by a confirmation, answered with "&Sim".
        script.press("&Excluir").press("&Sim");
        regras->SaiCampo();
    }
    EXPECT_EQ(despesas.RecordCount(), 1);
    // Removing number 77's 50 leaves 170 − 50 = 120, and the panel is emptied.
    EXPECT_EQ(regras->Total, Decimal(120));
    EXPECT_TRUE(regras->Painel.Operacao.isEmpty());
}

TEST_F(Despesas, AnExpenseStoredForTheIssuerIsRefusedAndItsSeriesCleared)
{
    novo();
    painel(20, "55", "80");
    kv::ModalScript script;
    script.press("&OK");
    // Supplier 21, number 55 and series 1 match the row stored in the constructor for company 10.
    regras->SaiCampo();
    EXPECT_EQ(mensagem(script.last()), "Despesa já lançada no Sistema.");
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_TRUE(regras->Painel.Serie.isEmpty());
    EXPECT_EQ(regras->Foco, CampoDespesaEntrada::Serie);
    // Another company's expense of the same number is no duplicate.
    tdb.exec("update nfod set nfodnfempparcod = 11");
    painel(20, "55", "80");
    regras->SaiCampo();
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(Despesas, ThePanelsChecksRefuseInOrderWithTheirMessagesAndFields)
{
    // Each case breaks one field of an otherwise valid panel, in the order the checks run. 31/02
    // is not a date. An exit of 09/06 falls before the 10/06 issue, and an issue of 16/06 falls
    // after the clock's 15/06. The value and ICMS checks use flag 8 and the rest use 4.
    const struct {
        std::function<void(kv::PainelDespesaEntrada &)> muda;
        const char *mensagem;
        int tipo;
        CampoDespesaEntrada campo;
    } casos[] = {
        {[](auto &p) { p.Fornecedor.clear(); }, "Informe o fornecedor.", 4, CampoDespesaEntrada::Fornecedor},
        {[](auto &p) { p.Serie.clear(); }, "Informe a série da nota fiscal.", 4, CampoDespesaEntrada::Serie},
        {[](auto &p) { p.Cobranca.clear(); }, "Informe o Tipo de Cobrança.", 4, CampoDespesaEntrada::Cobranca},
        {[](auto &p) { p.Saida = QStringLiteral("31/02/2026"); }, "A data está incorreta.", 4,
         CampoDespesaEntrada::Saida},
        {[](auto &p) { p.Vencimento.clear(); }, "A data está incorreta.", 4, CampoDespesaEntrada::Vencimento},
        {[](auto &p) { p.Saida = QStringLiteral("09/06/2026"); },
         "A data de emissão não pode ser posterior à data de saída.", 4, CampoDespesaEntrada::Emissao},
        {[](auto &p) { p.Emissao = p.Saida = QStringLiteral("16/06/2026"); },
         "A data de emissão não pode ser posterior à data atual.", 4, CampoDespesaEntrada::Emissao},
        {[](auto &p) { p.Valor.clear(); }, "O valor desta nota de despesas deve ser maior que zero!", 8,
         CampoDespesaEntrada::Valor},
        {[](auto &p) {
             p.BaseICMS = QStringLiteral("10");
             // A base of 10 below an ICMS of 10,01 is refused.
             p.ValorICMS = QStringLiteral("10,01");
         },
         "O valor da base de cálculo deve ser maior que o valor do ICMS!", 8, CampoDespesaEntrada::BaseICMS},
    };
    // One entry serves every case, since no refusal writes anything; the empty dataset and zero
    // total below confirm it.
    novo();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        painel(21, "90", "10");
        c.muda(regras->Painel);
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(regras->LancaDespesa());
        EXPECT_EQ(mensagem(script.last()), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.last().flags, c.tipo);
        EXPECT_EQ(regras->Foco, c.campo);
    }
    EXPECT_TRUE(despesas.IsEmpty());
    EXPECT_EQ(regras->Total, Decimal());
}

TEST_F(Despesas, AnExpenseDueBeforeItsExitIsWrittenOnlyAfterTheConfirmation)
{
    novo();
    // A due date of 05/06 falls before the 11/06 exit.
    painel(21, "91", "10", "05/06/2026");
    {
        kv::ModalScript script;
        // Declining the question writes nothing and puts focus on the due date; the second attempt
        // answers yes and writes.
        script.press("&Não");
        EXPECT_FALSE(regras->LancaDespesa());
        EXPECT_EQ(mensagem(script.last()),
                  "A data de vencimento é anterior à data de saída.\nDeseja lançar mesmo assim?");
    }
    EXPECT_TRUE(despesas.IsEmpty());
    EXPECT_EQ(regras->Foco, CampoDespesaEntrada::Vencimento);
    kv::ModalScript script;
    script.press("&Sim");
    EXPECT_TRUE(regras->LancaDespesa());
    EXPECT_EQ(despesas.RecordCount(), 1);
}

TEST_F(Despesas, TheApportionedExpensesFollowTheLinesValuesAddUpAndNoLineGoesBelowZero)
{
    // Case desiguais: the freight bill of 100 plus the header's other expenses of 20 make 120,
    // giving 36 and 84 at 30% and 70%; the header freight of 10 gives 3 and 7. Case tercos: 100 ×
    // 333.33 / 1000 is 33.333 per line, 99.99 in all, and the cent left over goes to the first
    // line. Case centavos: 100 × 0.01 / 4.01 rounds to 0.25 and each 1/4.01 share to 24.94,
    // summing 100.01, so one 24.94 becomes 24.93.
    const struct {
        const char *nome;
        std::vector<const char *> linhas;  // values of the lines
        const char *produtos, *frete, *outras;
        const char *esperadoFrete, *esperadoOutras;
    } casos[] = {
        // A freight bill of 100.00 and the header's other expenses of 20.00
        // over 300.00 and 700.00; the header's freight of 10.00 likewise; the
        // service spread by hand and the tax guide do not enter.
        {"desiguais", {"300", "700"}, "1000", "10", "20", "3 7", "36 84"},
        // Three equal thirds of 1000.00: 33.33 each, the cent the rounding
        // leaves over on one line.
        {"tercos", {"333.33", "333.33", "333.33"}, "1000", "0", "0", "0 0 0", "33.34 33.33 33.33"},
        // A freight of 0.03 over 0.01 and four lines of 1.00: four shares
        // round up to 0.01, one cent too many, which a line that rounded up
        // gives back; the line of 0.01 never goes below zero.
        {"centavos", {"0.01", "1", "1", "1", "1"}, "4.01", "0.03", "0", "0 0 0.01 0.01 0.01",
         "0.25 24.93 24.94 24.94 24.94"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        novo(c.produtos);
        cabecalho("nfvlfrete", c.frete);
        cabecalho("nfvloutrasdesp", c.outras);
        // Product codes 1, 2, 3… keep each line distinct.
        int produto = 1;
        for (const char *v : c.linhas)
            entrada.linha({{"nfiprocod", produto++}, {"nfivl", Decimal::fromString(QString::fromLatin1(v)).toVariant()}});
        // The service (40) and the tax guide (7) are written too, and must not reach any line.
        despesa(20, "80", "100");
        despesa(21, "81", "40");
        despesa(22, "82", "7");
        kv::RateiaDespesas(entrada.nota, entrada.itens, despesas);
        EXPECT_EQ(linhas("nfivlfrete"), c.esperadoFrete);
        EXPECT_EQ(linhas("nfivloutrasdesp"), c.esperadoOutras);
        // Insurance is expected to stay zero on every line, one "0" per line.
        EXPECT_EQ(linhas("nfivlseguro"), QStringList(qsizetype(c.linhas.size()), QStringLiteral("0")).join(u' '));
    }
}

TEST_F(Despesas, TheExpensesSpreadByHandMustMatchTheLinesAndApportionedOnesNeedLines)
{
    novo();
    despesa(21, "81", "50");
    // The lines spread 30 + 19.99 = 49.99 by hand against a service of 50.00, so a single cent of
    // difference is refused, and the message carries both totals.
    entrada.linha({{"nfivldespnrat", 30}});
    entrada.linha({{"nfiprocod", 2}, {"nfiuvecod", 21}, {"nfivldespnrat", 19.99}});
    try {
        kv::ConfereDespesasNaoRateadas(entrada.itens, despesas);
        ADD_FAILURE() << "a cent of difference passed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Erro no lançamento das despesas não rateadas.\r\nValor Despesas dos Itens:49,99\r\n"
                               "Valor Despesas Lançado  :50,00");
    }
    entrada.itens.Edit();
    // Raising the second line to 20 makes the lines sum to exactly 50.00.
    entrada.itens.FieldByName(QStringLiteral("nfivldespnrat"))->SetAsDecimal(Decimal(20));
    entrada.itens.Post();
    EXPECT_NO_THROW(kv::ConfereDespesasNaoRateadas(entrada.itens, despesas));
    // Only the service, which is spread by hand, is present, so no freight bill is found;
    // operation 20 below is one.
    EXPECT_FALSE(kv::ExisteDespesaFrete(despesas));

    // A freight bill apportioned over an entry without lines.
    novo();
    despesa(20, "80", "100");
    EXPECT_TRUE(kv::ExisteDespesaFrete(despesas));
    // An apportioned expense needs lines to spread over, so it is refused even though no expense
    // is spread by hand.
    try {
        kv::ConfereDespesasNaoRateadas(entrada.itens, despesas);
        ADD_FAILURE() << "an apportioned expense without lines passed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "É necessário itens para se lançar despesas rateadas!");
    }
}

} // namespace
