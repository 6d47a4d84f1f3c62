// The advance of receivables: the fee of f_calcular_juros against the
// catalogue's formula, the credit and the fee debits each title posts, the
// configuration refusals that write nothing, the whole batch or none, and
// two workstations advancing one title.

#include "finance/receivables/AntecipacaoTitulos.h"

#include "finance/tests/ApoioReceber.h"
#include "finance/tests/VisualizadorFalso.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kv::Decimal;
using kv::TipoTituloAntecipacao;
using kv::TituloAntecipado;

// The catalogue's formula, computed apart from the server: n = days / 30;
// simple fee = v × r/100 × n, compound = v × ((1 + r/100)^n − 1), in cents.
QString FormulaDoCatalogo(double valor, double taxa, int dias, char tipo)
{
    // Days become months by dividing by 30, not by calendar months: 45 days gives n = 1.5.
    const double n = dias / 30.0;
    // Worked: 1000 at 3% over 45 days gives 45.00 simple, and compound gives 1000 × (1.03^1.5 − 1)
    // ≈ 45.34.
    const double juros = tipo == 'S' ? valor * taxa / 100 * n : valor * (std::pow(1 + taxa / 100, n) - 1);
    // Rounded to cents and printed with two places, so it compares as text with the service's
    // Decimal::toString(2).
    return QString::number(std::round(juros * 100) / 100, 'f', 2);
}

// A fixed workstation clock handed to every advance, so the times stamped on status rows can be
// checked exactly.
const QDateTime Estacao(QDate(2026, 2, 13), QTime(9, 41, 7));

struct Antecipacao : ::testing::Test, kv::test::BancoReceber {
    Antecipacao()
    {
        // Type 4 has no write-off, posting or cancel flags; type 3 gets a 2% card fee; the
        // configuration names account 2 for the advance fee and account 4 for the card fee, as the
        // movement checks below expect.
        tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(4, 'CHEQUE', 'CH', 'N', 'N', 'N', 'S');"
                 "update tc set tctaxacartao = 2 where tccod = 3;"
                 "update confconta set confcontaanteciptittaxa = 2, confcontataxacartao = 4;"
                 // The advances post on 13/02 on register 2: closed up to
                 // 12/02 here.
                 "update cxf set cxfdfech = '2026-02-12' where cxfcxcod = 2;");
        // Three open ('LA') titles on collection types 4, 2 and 3, worth 1000, 1000 and 500.
        Documento(901, "LA", 4, "1000");
        Documento(902, "LA", 2, "1000");
        Documento(903, "LA", 3, "500");
    }

    // The row of the screen for the document, its fees from the server.
    TituloAntecipado Titulo(int documento, const char *taxa, char tipoCalculo = 'C',
                            const QDate &antecipacao = QDate(2026, 2, 13)) const
    {
        // Reads the document as the screen's row would, with a card fee of 0 when its collection
        // type has none.
        const auto q = AbreConsulta(QStringLiteral("select docv, docdvenc, docnum, doctccod, doc_conta_id, "
                                                       "doc_cc_id, coalesce(tctaxacartao, 0) as tctaxacartao from "
                                                       "doc join tc on tccod = doctccod where doccod = :0"),
                                        documento);
        TituloAntecipado t;
        t.Documento = documento;
        t.Empresa = 10;
        t.Valor = q->FieldByName("docv")->AsDecimal();
        t.TaxaMensal = Decimal::fromString(QString::fromLatin1(taxa));
        t.TaxaCartao = q->FieldByName("tctaxacartao")->AsDecimal();
        t.DataAntecipacao = antecipacao;
        t.Numero = q->FieldByName("docnum")->AsString();
        t.Cobranca = q->FieldByName("doctccod")->AsInteger();
        t.Conta = q->FieldByName("doc_conta_id")->AsInteger();
        t.CentroCusto = q->FieldByName("doc_cc_id")->AsInteger();
        // The fees come from the same function the first test checks against the catalogue
        // formula, measured from the advance date to the document's due date.
        t.Taxas = kv::CalculaTaxasAntecipacao(t.Valor, t.TaxaMensal, t.TaxaCartao, antecipacao,
                                              q->FieldByName("docdvenc")->AsDateTime().date(), QChar::fromLatin1(tipoCalculo));
        return t;
    }
    static void Antecipa(const std::vector<TituloAntecipado> &titulos, TipoTituloAntecipacao tipo, int caixa = 2)
    {
        // User 101 and the fixed clock; the default register 2 is the one the constructor closes
        // up to 12/02.
        kv::AntecipaTitulos(titulos, tipo, caixa, 101, [] { return Estacao; });
    }
    // The movements posted: document, kind, nature, value, account.
    QString Movimentos() const
    {
        // One entry per movement in posting order, e.g. "901 ANCH D 45.34 2" for a compound fee
        // debit on account 2.
        return noBanco("select string_agg(concat_ws(' ', cxmvdoccod, trim(tcxmvsigla), cxmvtipo, cxmvv::numeric(14, 2), "
                       "cxmv_conta_id), ' | ' order by cxmvcod) from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod");
    }
    QString Tudo() const
    {
        // Document statuses, movements and the counts of history and movement-status rows,
        // compared before and after a refusal to show nothing was written.
        return Situacao() + QLatin1Char('|') + Movimentos() + QLatin1Char('|')
               + noBanco("select count(*) || ' ' || (select count(*) from cxmvs) from docs");
    }
};

TEST_F(Antecipacao, TheServerFeeFollowsTheCatalogueFormulaForBothKinds)
{
    struct Caso {
        const char *valor, *taxa;
        QDate antecipacao;
        char tipo;
        int dias;
    };
    // Due 30/03/2026.
    const Caso casos[] = {
        {"1000", "3", QDate(2026, 2, 13), 'C', 45}, {"1000", "3", QDate(2026, 2, 13), 'S', 45},
        {"777.77", "2.5", QDate(2026, 1, 1), 'C', 88}, {"777.77", "2.5", QDate(2026, 1, 1), 'S', 88},
        {"1000", "0", QDate(2026, 2, 13), 'C', 45},
    };
    // Days: 13/02 to 30/03 is 45, and 01/01 to 30/03 is 31 + 28 + 29 = 88, so those cases run at n
    // ≈ 2.93; the zero rate must give a zero fee.
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " " + c.taxa + " " + c.tipo);
        const auto t = kv::CalculaTaxasAntecipacao(Decimal::fromString(QString::fromLatin1(c.valor)),
                                                   Decimal::fromString(QString::fromLatin1(c.taxa)), Decimal(),
                                                   c.antecipacao, QDate(2026, 3, 30), QChar::fromLatin1(c.tipo));
        EXPECT_EQ(t.Dias, c.dias);
        // Compared as two-place text: the server's fee must equal the catalogue formula to the
        // cent.
        EXPECT_EQ(t.Taxa.toString(2),
                  FormulaDoCatalogo(QString::fromLatin1(c.valor).toDouble(), QString::fromLatin1(c.taxa).toDouble(),
                                    c.dias, c.tipo));
        // The net is the face less the advance fee alone, since no card fee is passed (Decimal()).
        EXPECT_EQ(t.Liquido, Decimal::fromString(QString::fromLatin1(c.valor)) - t.Taxa);
    }
    // A title advanced on its due date or later pays no fee.
    EXPECT_EQ(kv::CalculaTaxasAntecipacao(Decimal(1000), Decimal(3), Decimal(), QDate(2026, 4, 1), QDate(2026, 3, 30),
                                          QChar::fromLatin1('C'))
                  .Taxa,
              Decimal());
}

TEST_F(Antecipacao, EachTitlePostsItsFaceAsCreditAndItsFeesAsDebitsPointingToTheLast)
{
    struct Caso {
        int documento;
        const char *taxa;
        char tipoCalculo;
        TipoTituloAntecipacao tipo;
        const char *movimentos;  // %1 the advance fee
        const char *ultimo;      // the nature and value doccxmvcod points to
    };
    // A zero rate posts only the credit; the card title 903 adds a debit of 2% of 500 = 10.00 on
    // account 4, and the document then points to that last debit.
    const Caso casos[] = {
        {901, "0", 'C', TipoTituloAntecipacao::Cheque, "901 ANCH C 1000.00 1", "C 1000.00"},
        {901, "3", 'C', TipoTituloAntecipacao::Cheque, "901 ANCH C 1000.00 1 | 901 ANCH D %1 2", "D %1"},
        {902, "3", 'S', TipoTituloAntecipacao::Boleto, "902 ANBO C 1000.00 1 | 902 ANBO D %1 2", "D %1"},
        {903, "2", 'C', TipoTituloAntecipacao::Cartao, "903 ANCR C 500.00 1 | 903 ANCR D %1 2 | 903 ANCR D 10.00 4",
         "D 10.00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.documento);
        // Each case starts with no movements, no advance history and every document open again, so
        // no case sees another's rows.
        tdb.exec("delete from cxmvs; delete from cxmv; delete from docs where docsdocsta = 'AN';"
                 "update doc set docsta = 'LA', doccxmvcod = null");
        const TituloAntecipado t = Titulo(c.documento, c.taxa, c.tipoCalculo);
        // The expected fee at 45 days: 1000 at 3% gives 45.34 compound (901) and 45.00 simple
        // (902).
        const QString taxa = FormulaDoCatalogo(t.Valor.toDouble(), t.TaxaMensal.toDouble(), 45, c.tipoCalculo);
        Antecipa({t}, c.tipo);
        EXPECT_EQ(Movimentos(), QString::fromLatin1(c.movimentos).arg(taxa));
        EXPECT_EQ(noBanco(QStringLiteral("select concat_ws(' ', cxmvtipo, cxmvv::numeric(14, 2)) from doc join cxmv on cxmvcod = "
                                         "doccxmvcod where doccod = %1")
                              .arg(c.documento)),
                  QString::fromLatin1(c.ultimo).arg(taxa));
        // Every movement: register 2, the user, posted 'B', the title's cost
        // centre, collection type and number, reconciled on the advance date;
        // its status row stamped by the workstation clock.
        EXPECT_EQ(noBanco("select string_agg(distinct concat_ws(' ', cxmvcxcod, cxmvfunparcod, cxmvsta, cxmv_cc_id, "
                          "cxmvtccod, cxmvnumdoc, cxmv_d_conc, cxmvscxmvsta, cxmvsdhi, cxmvsdhf, cxmvsparcod, "
                          "cxmvsobs), ' | ') from cxmv join cxmvs on cxmvscxmvcod = cxmvcod"),
                  QStringLiteral("2 101 B 3 %1 NF%2 2026-02-13 B 2026-02-13 09:41:07 2026-02-13 09:41:07 101 "
                                 "Movimento referente a Antecipação de Títulos.")
                      .arg(t.Cobranca)
                      .arg(c.documento));
        // The document becomes 'AN', with user 101 as the one who advanced and owns it, register
        // 2, the advance date, the monthly rate as typed and one 'AN' history row.
        EXPECT_EQ(noBanco(QStringLiteral("select concat_ws(' ', docsta, docfunparcod, docantecipusuparcod, "
                                         "docdonousuparcod, docdonocxcod, docantecipdt::date, doctaxaantecip, "
                                         "(select count(*) from docs where docsdoccod = doccod and docsdocsta = "
                                         "'AN')) from doc where doccod = %1")
                              .arg(c.documento)),
                  QStringLiteral("AN 101 101 101 2 2026-02-13 %1 1").arg(QString::fromLatin1(c.taxa)));
    }
}

TEST_F(Antecipacao, TheConfigurationRefusalsAndAnEmptyMarkWriteNothing)
{
    // Every refusal below must leave documents, movements and history as they were; the
    // configuration edits between them fall outside the snapshot.
    const QString antes = Tudo();
    EXPECT_EQ(Falha([&] { Antecipa({Titulo(901, "3")}, TipoTituloAntecipacao::Cheque, 0); }), "Informe o Caixa.");
    // Renaming the movement type hides "ANCH", so the cheque advance finds none; the name is put
    // back before the next check.
    tdb.exec("update tcxmv set tcxmvsigla = 'XXCH' where tcxmvsigla = 'ANCH'");
    EXPECT_EQ(Falha([&] { Antecipa({Titulo(901, "3")}, TipoTituloAntecipacao::Cheque); }),
              "Para essa operação é necessário cadastrar tipo de movimentação de caixa \"ANCH\" para antecipação de "
              "Cheque.");
    tdb.exec("update tcxmv set tcxmvsigla = 'ANCH' where tcxmvsigla = 'XXCH'");
    // An empty batch is refused by message, not silently ignored.
    EXPECT_EQ(Falha([&] { Antecipa({}, TipoTituloAntecipacao::Cheque); }), "Selecione ao menos um Título.");

    // A slip whose collection type has a card fee needs the card-fee
    // account too.
    tdb.exec("update confconta set confcontataxacartao = null; update tc set tctaxacartao = 1 where tccod = 2");
    EXPECT_EQ(Falha([&] { Antecipa({Titulo(902, "0")}, TipoTituloAntecipacao::Boleto); }),
              "Para essa operação é necessário cadastrar conta de taxa de operação para antecipação de cartão.");
    // An account of 0 counts as not configured, and that refusal comes ahead of the still-missing
    // card-fee account.
    tdb.exec("update confconta set confcontaanteciptittaxa = 0");
    EXPECT_EQ(Falha([&] { Antecipa({Titulo(902, "0")}, TipoTituloAntecipacao::Boleto); }),
              "Para essa operação é necessário cadastrar conta de taxa para antecipação de título.");
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(Antecipacao, AFailureOnTheSecondTitleLeavesNoAdvanceAndNoMovement)
{
    // A fourth cheque title whose history insert the trigger below makes fail, so the failure
    // falls on the second title of the batch.
    Documento(904, "LA", 4, "300");
    tdb.exec("create function falha_docs() returns trigger language plpgsql as $$ begin if new.docsdoccod = 904 then "
             "raise exception 'falha no historico'; end if; return new; end $$; create trigger falha_docs before "
             "insert on docs for each row execute function falha_docs()");
    const QString antes = Tudo();
    EXPECT_TRUE(Falha([&] { Antecipa({Titulo(901, "3"), Titulo(904, "3")}, TipoTituloAntecipacao::Cheque); })
                    .contains("falha no historico"));
    // Nothing of title 901 remains either, and no transaction is left open on the connection.
    EXPECT_EQ(Tudo(), antes);
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(Antecipacao, AnAdvanceOnAClosedDayIsRefusedWhole)
{
    // A further closing row dated 13/02 closes 901's advance day; the batch also holds 902,
    // advanced on 14/02, and neither may be written.
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 2, '2026-02-13')");
    const QString antes = Tudo();
    EXPECT_EQ(Falha([&] { Antecipa({Titulo(902, "3", 'C', QDate(2026, 2, 14)), Titulo(901, "3")},
                                   TipoTituloAntecipacao::Cheque); }),
              "Data de Lançamento não permitida. Caixa fechado.");
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(Antecipacao, TwoWorkstationsAdvancingOneTitleAdvanceItOnce)
{
    // B advances 901 through the posting step directly; A then asks for 902 and 901 while B
    // finishes, and must find 901 no longer open.
    kv::test::SegundaEstacao b(*this);
    const TituloAntecipado t = Titulo(901, "3");
    b.emB([&] {
        kv::LancaAntecipacoes(kv::ConfiguracaoDaAntecipacao(TipoTituloAntecipacao::Cheque, 2, {t}), {t}, 101,
                              [] { return Estacao; });
    });
    const QString recusa = b.emAEnquantoBTermina([&] { Antecipa({Titulo(902, "3"), t}, TipoTituloAntecipacao::Cheque); });
    EXPECT_EQ(recusa, "O título 901 não está mais em aberto e não pode ser antecipado.");
    // B's advance alone: 902 was rolled back with A's batch.
    EXPECT_EQ(Situacao(), "901AN 902LA 903LA");
    // Exactly one credit for 901, B's, and none from A's refused batch.
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvdoccod = 901 and cxmvtipo = 'C'"), "1");
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvdoccod = 902"), "0");
}

TEST_F(Antecipacao, EachTabPrintsItsTypesReportWithThePeriodAndFiltersZeroWhenEmpty)
{
    kv::test::VisualizadorFalso visualizador;
    kv::ImpressaoAntecipacao i;
    i.Tipo = TipoTituloAntecipacao::Boleto;
    i.TipoData = 1;
    i.De = QDate(2026, 3, 1);
    i.Ate = QDate(2026, 3, 31);
    i.Empresa = 10;
    i.NotaFiscal = QStringLiteral("123");
    i.Cliente = QStringLiteral("50");
    kv::ImprimeAntecipacao(i);
    // Empty number filters go out as 0 and a date filter as P_DTQD=N; date type 1 goes out as
    // P_TPDT=2, and the slip tab gives P_TIPOTIT=1.
    EXPECT_EQ(visualizador.Argumentos(),
              QStringList({"relatorios/th_ant_tit_antecipar_boleto", "VIS", "N", "P_USU=101", "P_DTQD=N", "P_TPDT=2",
                           "P_DTDE=2026-03-01", "P_DTATE=2026-03-31", "P_EMP=10", "P_TIPOTIT=1", "P_NF=123",
                           "P_DOCNUM=0", "P_NNUM=0", "P_CLI=50", "P_GRUPOCLI=0", "P_TCCOD=0"}));
    i.Antecipados = true;
    i.Tipo = TipoTituloAntecipacao::Cartao;
    i.QualquerData = true;
    kv::ImprimeAntecipacao(i);
    const QStringList args = visualizador.Argumentos();
    // The size guard keeps the indexed checks within bounds; only the report name, the any-date
    // flag and the type are checked for the card tab.
    ASSERT_GE(args.size(), 10);
    EXPECT_EQ(args[0], "relatorios/th_ant_tit_antecipado_cartao");
    EXPECT_EQ(args[4], "P_DTQD=S");
    EXPECT_EQ(args[9], "P_TIPOTIT=2");
}

} // namespace
