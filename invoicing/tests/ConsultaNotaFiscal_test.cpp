// The invoice query: the statement the filters build (a table of settings
// and the conditions they add, every typed value bound), and the screen on a
// fixture database: one row per invoice, the returned-invoice list and its
// colour, the current invoice's details, a representative who sees only his
// own sales, the free texts searched literally, the reports' parameters and
// the reuse of an invoice as a new order.

#include "invoicing/screens/ConsultaNotaFiscal.h"
#include "invoicing/screens/TFormConsultaNF.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Tests for the invoice query. SqlConsultaNF is checked as text plus bound parameters, built from
// a FiltroConsultaNF and compared after whitespace is normalised. The TelaConsultaNF fixture loads
// kNotas, captures report calls through ExecutaRelatorioJasperHook and opens TFormConsultaNF
// through the global FormConsultaNF pointer. The tests then drive the form's controls and click
// handlers, and read QueryNF and its detail queries, which follow QueryNF's current record.
// Message boxes are answered ahead of time with ModalScript. semBrancos collapses every run of
// whitespace to one space and trims the ends, so the statement's layout does not matter in
// comparisons.
QString semBrancos(QString texto)
{
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    return texto.replace(brancos, QStringLiteral(" ")).trimmed();
}

// The conditions of a statement: what follows "where 1=1", blanks
// normalised.
QString condicoes(const kv::SqlComParametros &s)
{
    // section with index 1 keeps everything after the first "where 1=1", which is both the
    // conditions and the order clause.
    return semBrancos(s.texto.section(QStringLiteral("where 1=1"), 1));
}

kv::FiltroConsultaNF filtroPadrao()
{
    // The default filter is company "10" with both dates on 2024-05-02; every case starts from
    // this filter.
    kv::FiltroConsultaNF f;
    f.empresa = QStringLiteral("10");
    f.de = f.ate = QDate(2024, 5, 2);
    return f;
}

TEST(ConsultaNFStatement, EachFilterAddsItsConditionWithTheTypedValuesBound)
{
    // The default conditions: the company is :0, the two dates are :1 and :2, and the natureza and
    // status lists are written inline.
    const QString padrao = QStringLiteral(
        "and nfempparcod = :0 and opnfnat in ('S') and (Cast(nfcadhorario as date) between cast(:1 as date) and "
        "cast(:2 as date)) and nfsta <> 'EX' and opnfsta in ('GC','C','G') and 1=1");
    // Each case holds a name, a change to the filter, the expected conditions, the expected bound
    // values in placeholder order, and the order clause.
    const struct {
        const char *caso;
        std::function<void(kv::FiltroConsultaNF &)> ajusta;
        QString condicoes;
        QVariantList parametros;
        const char *ordem;
    } casos[] = {
        {"defaults", [](kv::FiltroConsultaNF &) {}, padrao, {10, "2024-05-02", "2024-05-02"},
         "order by nfcadhorario"},
        {"any date, issue date ignored, descending, by partner",
         [](kv::FiltroConsultaNF &f) {
             // With any date allowed, the date condition disappears even though tipoData 1 is set,
             // and only the company is bound.
             f.qualquerData = true;
             f.tipoData = 1;
             f.crescente = false;
             f.ordem = 3;
         },
         "and nfempparcod = :0 and opnfnat in ('S') and nfsta <> 'EX' and opnfsta in ('GC','C','G') and 1=1",
         {10}, "order by nfparcod desc"},
        {"exit date, entries, deleted",
         [](kv::FiltroConsultaNF &f) {
             // tipoData 2 switches the date column to nfdtsai, natureza 0 switches the list to
             // 'E', and mostrar 1 turns the status test into equality with 'EX'.
             f.tipoData = 2;
             f.natureza = 0;
             f.mostrar = 1;
         },
         "and nfempparcod = :0 and opnfnat in ('E') and (Cast(nfdtsai as date) between cast(:1 as date) and "
         "cast(:2 as date)) and nfsta='EX' and opnfsta in ('GC','C','G') and 1=1",
         {10, "2024-05-02", "2024-05-02"}, "order by nfcadhorario"},
        {"value between with only the second value",
         [](kv::FiltroConsultaNF &f) {
             // The missing first value counts as zero. Both amounts are written inline with four
             // decimals rather than bound: ".0000 and 150.0000".
             f.qualquerData = true;
             f.tipoValor = 2;
             f.valor2 = QStringLiteral("150");
         },
         "and nfempparcod = :0 and opnfnat in ('S') and cast(case when nfvl is null then 0 else nfvl end as "
         "numeric(14,4)) between .0000 and 150.0000 and nfsta <> 'EX' and opnfsta in ('GC','C','G') and 1=1",
         {10}, "order by nfcadhorario"},
        {"numbers between with only the second number, below a value",
         [](kv::FiltroConsultaNF &f) {
             // The missing first number becomes a bound 0, so 0 and 30 fill :1 and :2. The value
             // "99,5" uses a comma and is written as 99.5000.
             f.qualquerData = true;
             f.tipoNotas = 2;
             f.notas2 = QStringLiteral("30");
             f.tipoValor = 1;
             f.valor1 = QStringLiteral("99,5");
         },
         "and nfempparcod = :0 and opnfnat in ('S') and cast(case when nfvl is null then 0 else nfvl end as "
         "numeric(14,4))<99.5000 and nfsta <> 'EX' and opnfsta in ('GC','C','G') and 1=1 and nfnum between :1 and "
         ":2",
         {10, 0, 30}, "order by nfcadhorario"},
        {"several companies, operations and types; one of each code",
         [](kv::FiltroConsultaNF &f) {
             // For "VÁRIOS", each code in the list gets its own placeholder. Series and species
             // are bound as text; company, loading and operation codes are bound as numbers.
             f.qualquerData = true;
             f.empresa = QStringLiteral("VÁRIOS");
             f.empresaLista = QStringLiteral("10,11");
             f.operacao = QStringLiteral("VÁRIOS");
             f.operacaoLista = QStringLiteral("211,230");
             f.tipoOperacao = QStringLiteral("VÁRIOS");
             f.tipoOperacaoLista = QStringLiteral("VE,BO");
             f.serie = QStringLiteral("1");
             f.especie = QStringLiteral("NF");
             f.carregamento = QStringLiteral("5");
             f.statusOperacoes = 6;
             f.situacaoReceita = 3;
             f.notaDevolvida = 1;
         },
         "and nfempparcod in (:0,:1) and opnfnat in ('S') and nfsta <> 'EX' and nfcarcod = :2 and nfserie = :3 "
         "and nfopnfcod in (:4,:5) and opnftopnfcod in (:6,:7) and nfespecie = :8 and (nfe_infcanc_nprot <> '') "
         "and opnfsta in ('C') and nfcod in (SELECT nfdevolnfcod FROM nf where nfdevolnfcod is not null)",
         {10, 11, 5, "1", 211, 230, "VE", "BO", "NF"}, "order by nfcadhorario"},
        {"free texts literal, 'Todos' filters nothing",
         [](kv::FiltroConsultaNF &f) {
             f.qualquerData = true;
             f.instituicao = QStringLiteral("D'OURO 10%");
             f.investidor = QStringLiteral("Todos");
             f.notaDevolvida = 2;
         },
         "and nfempparcod = :0 and opnfnat in ('S') and nfsta <> 'EX' and cast(trim(cliendinstituicao) as varchar) "
         "ilike :1 and opnfsta in ('GC','C','G') and nfcod not in (SELECT nfdevolnfcod FROM nf where nfdevolnfcod "
         "is not null)",
         {10, QStringLiteral("%D'OURO 10\\%%")}, "order by nfcadhorario"},
    };
    // Each case compares the conditions before " order by ", then the order clause, then every
    // parameter as text, with its index reported on failure.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::FiltroConsultaNF f = filtroPadrao();
        c.ajusta(f);
        const kv::SqlComParametros s = kv::SqlConsultaNF(f);
        const QString texto = condicoes(s);
        EXPECT_EQ(texto.section(QStringLiteral(" order by "), 0, 0), semBrancos(c.condicoes));
        EXPECT_EQ(QStringLiteral("order by ") + texto.section(QStringLiteral(" order by "), 1), c.ordem);
        // ASSERT stops the whole test when the counts differ, before the loop below could index
        // past the shorter list.
        ASSERT_EQ(s.parametros.size(), c.parametros.size());
        for (int i = 0; i < c.parametros.size(); ++i)
            EXPECT_EQ(s.parametros[i].toString(), c.parametros[i].toString()) << i;
    }
}

TEST(ConsultaNFStatement, JoinsOfSupplierAndStateAndARefusedCode)
{
    // The supplier filter turns into a join on fpe, and comparaUF 2 turns into a join on mun with
    // "<>". The supplier is :0 and the state is :1.
    kv::FiltroConsultaNF f = filtroPadrao();
    f.fornecedor = QStringLiteral("88");
    f.tipoFornecedor = 1;
    f.uf = QStringLiteral("SP");
    f.comparaUF = 2;
    const QString texto = semBrancos(kv::SqlConsultaNF(f).texto);
    EXPECT_TRUE(texto.contains(QStringLiteral("join ( select * from fpe where fpeforparcod = :0 and fpetipo = 'A' ) "
                                              "as forn on forn.fpeprocod = nfiprocod")))
        << texto.toStdString();
    // A sale looks at the customer's delivery town, the rest at the partner's.
    EXPECT_TRUE(texto.contains(QStringLiteral("join mun on climuncodent = muncod and munufsigla <> :1")));
    // natureza 2 makes the state test use the partner's town instead of the customer's.
    f.natureza = 2;
    EXPECT_TRUE(semBrancos(kv::SqlConsultaNF(f).texto)
                    .contains(QStringLiteral("join mun on parmuncod = muncod and munufsigla <> :1")));
    // comparaUF 0 drops the mun join altogether.
    f.comparaUF = 0;
    EXPECT_FALSE(kv::SqlConsultaNF(f).texto.contains(QStringLiteral("join mun")));

    // A number field that is not a number must raise BaseException naming "Número" instead of
    // reaching the statement.
    f.numero = QStringLiteral("12 or 1=1");
    try {
        kv::SqlConsultaNF(f);
        FAIL() << "a number that is not one was accepted";
    } catch (const kv::BaseException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Número"))) << e.message().toStdString();
    }
}

// Company 10's invoices of the fixture, by number: 20 (a sale at 10:00 with
// two items, two batches of ARROZ, a customer with two addresses, NF-e
// authorised, returned by 12 and 7), 21 (a sale at 09:00 of representative
// 101), 22 ('EX'), 23 (yesterday), 25 (no items), 26 (an adjustment), 12 and
// 7 (customer returns, entries); 24 is company 11's.
const char *const kNotas = R"(
insert into par (parcod, pardes, parsit) values (61, 'OUTRO RCA', 'A');
insert into rca (rcaparcod) values (61);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id) values
  (240, 'DEVOLUCAO', 'E', 'DC', 'NF', 'GC', 'A', 1, 7), (250, 'AJUSTE', 'S', 'AJ', 'NF', 'GC', 'A', 1, 7);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfcadhorario, nfdemi, nfvl, nfvlpro,
                nfrcaparcod, nfdevolnfcod, nfobs, nfespecie) values
  (1003, 10, 50, 20, '1', 'FT', 211, current_date + time '10:00', current_date, 150, 140, 60, null, 'ENTREGAR CEDO', 'NF'),
  (1004, 10, 51, 21, '1', 'FT', 211, current_date + time '09:00', current_date, 60, 60, 101, null, null, 'NF'),
  (1005, 10, 50, 22, '1', 'EX', 211, current_date + time '11:00', current_date, 10, 10, 60, null, null, 'NF'),
  (1006, 10, 50, 23, '1', 'FT', 211, current_date - 1 + time '11:00', current_date - 1, 10, 10, 60, null, null, 'NF'),
  (1007, 11, 50, 24, '1', 'FT', 211, current_date + time '11:00', current_date, 10, 10, 60, null, null, 'NF'),
  (1008, 10, 50, 25, '1', 'FT', 211, current_date + time '11:00', current_date, 10, 10, 60, null, null, 'NF'),
  (1009, 10, 50, 26, '1', 'FT', 250, current_date + time '11:00', current_date, 10, 10, 60, null, null, 'NF'),
  (1001, 10, 50, 12, '1', 'FT', 240, current_date + time '12:00', current_date, 5, 5, 60, 1003, null, 'NF'),
  (1002, 10, 50, 7, '1', 'FT', 240, current_date + time '12:30', current_date, 5, 5, 60, 1003, null, 'NF');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivlunit, nfivltabunit, nfivl, nficre, nfiuvemult) values
  (1003, 1, 101, 2, 50, 55, 100, 30, 12), (1003, 2, 201, 1, 40, 40, 40, 20, 10),
  (1004, 1, 101, 1, 60, 60, 60, 30, 12), (1005, 1, 101, 1, 10, 10, 10, 5, 12),
  (1006, 1, 101, 1, 10, 10, 10, 5, 12), (1007, 1, 101, 1, 10, 10, 10, 5, 12),
  (1009, 1, 101, 1, 10, 10, 10, 5, 12), (1001, 1, 101, 1, 5, 5, 5, 3, 12), (1002, 1, 101, 1, 5, 5, 5, 3, 12);
insert into lote (lotecod, lotedes, loteprocod, lotepartida) values (1, 'LOTE A', 1, 'P1'), (2, 'LOTE B', 1, 'P2'),
  (3, 'LOTE C', 2, 'P3');
insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod, nfiloteqtde, nfiloteuvemult) values
  (1003, 1, 101, 1, 1, 12), (1003, 1, 101, 2, 1, 12), (1003, 2, 201, 3, 1, 10);
insert into cliend (cliendcliparcod, cliendseq, cliendinstituicao, cliendinvestidor) values
  (50, 1, 'BANCO D''OURO 10% JUROS', 'FUNDO A'), (50, 2, 'BANCO D''OURO 10% JUROS', 'FUNDO A'),
  (51, 1, 'BANCO D''OURO 105 JUROS', 'FUNDO B');
insert into nfe (nfenfcod, nfesituacao, nfe_infprot_nprot) values (1003, 'AUTORIZADO', '135240000000001'),
  (1004, 'AUTORIZADO', '135240000000002');
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsparcod) values
  (10, 50, 20, '1', 'FT', current_date + time '10:00', 101), (10, 50, 20, '1', 'IM', current_date + time '10:05', 101);
insert into nfcce (nfccecod, nfccenfcod, nfcceseq, nfccecadusuparcod) values (1, 1003, 1, 101);
insert into nfccei (nfcceicod, nfcceinfccecod, nfcceiseq, nfcceidescricao) values (1, 1, 1, 'PESO BRUTO: 10'),
  (2, 1, 2, 'VOLUMES: 2');
)";

// relatorios records each report call as its name, a bar, and its parameter text, in call order.
struct TelaConsultaNF : ::testing::Test, kv::test::BancoFaturamento {
    QStringList relatorios;

    TelaConsultaNF() : kv::test::BancoFaturamento(QString::fromLatin1(kNotas))
    {
        // The hook ignores its last two arguments, and no report is actually run.
        kv::ExecutaRelatorioJasperHook = [this](const QString &relatorio, const QString &parametros,
                                                const QString &, const QString &) {
            relatorios << relatorio + QLatin1Char('|') + parametros;
        };
    }
    // The destructor deletes whichever form is open and clears the hook, so the lambda that
    // captured this fixture cannot outlive it.
    ~TelaConsultaNF() override
    {
        delete FormConsultaNF;
        kv::ExecutaRelatorioJasperHook = nullptr;
    }
    TFormConsultaNF *abre()
    {
        // abre stores the form in the global FormConsultaNF, which the destructor deletes, and
        // shows it active.
        FormConsultaNF = new TFormConsultaNF();
        kv::test::showActive(FormConsultaNF);
        return FormConsultaNF;
    }
    // The numbers listed, in the list's order.
    static QString numeros(TFormConsultaNF *f)
    {
        QStringList n;
        // numeros walks from First to the end, so it leaves QueryNF past its last row. Callers
        // that need a current invoice use vaiPara afterwards.
        for (f->QueryNF.First(); !f->QueryNF.Eof(); f->QueryNF.Next())
            n << f->QueryNF.FieldByName("nfnum")->AsString();
        return n.join(u',');
    }
    static bool vaiPara(TFormConsultaNF *f, int numero)
    {
        // vaiPara returns whether Locate found the number. Moving QueryNF's current row is what
        // refreshes the detail queries.
        return f->QueryNF.Locate(QStringLiteral("nfnum"), numero);
    }
};

TEST_F(TelaConsultaNF, TheDefaultsListTodaysOutgoingInvoicesOfTheCompanyOncePerInvoiceWithTheSummary)
{
    TFormConsultaNF *f = abre();
    // The company field starts filled with 10.
    EXPECT_EQ(f->EditEmp->Text(), "10");
    f->tbSelecionarClick(nullptr);
    // 20 matches with two items, two batches and two addresses; 25 has no
    // items; 26 is an adjustment; 12 and 7 are entries.
    EXPECT_EQ(numeros(f), "21,20");
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabResultado);
    // The summary adds up the listed rows. Products are 140 + 60 = 200 and totals are 150 + 60 =
    // 210, each counted once, even though 20 joins to two items, batches and addresses.
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(),
              "Numero de Notas: 2   Valor Venda (Produtos): 200,00   Valor Total: 210,00");

    // After these changes the list includes entries (7, 12) and the 'EX' invoice 22, and it comes
    // newest first. Invoice 23 is still left out by its date, 25 because it has no items, 26 as an
    // adjustment, and 24 as another company's.
    f->CheckBox1->SetChecked(false);
    f->RGEx->SetItemIndex(2);
    f->rdNatureza->SetItemIndex(2);
    f->tbSelecionarClick(nullptr);
    EXPECT_EQ(numeros(f), "7,12,22,20,21");

    // With any date allowed and ComboNotas on 2, the number field Edit5 appears. Setting it to 22
    // bounds the numbers, so 23 drops out while 22 remains listed.
    f->CheckQData->SetChecked(true);
    f->rdNatureza->SetItemIndex(1);
    f->ComboNotas->SetItemIndex(2);
    f->ComboNotasChange(nullptr);
    EXPECT_FALSE(f->Edit5->isHidden());
    f->Edit5->SetText("22");
    f->tbSelecionarClick(nullptr);
    EXPECT_EQ(numeros(f), "22,20,21");
}

TEST_F(TelaConsultaNF, AReturnedSaleListsItsReturnsAscendingAndIsPurpleOverItsSituation)
{
    TFormConsultaNF *f = abre();
    f->tbSelecionarClick(nullptr);
    ASSERT_TRUE(vaiPara(f, 20));
    // Both returns of 20 are listed in ascending number, even though 7 was written after 12.
    EXPECT_EQ(f->QueryNF.FieldByName("notas_devolvidas")->AsString(), "7, 12");
    EXPECT_EQ(f->QueryNF.FieldByName("nfesituacao")->AsString(), "AUTORIZADO");
    // 20 is AUTORIZADO, but because it has returns its row is purple instead of green.
    EXPECT_EQ(f->CorLinhaNota(f->QueryNF.RecNo()), clPurple);
    ASSERT_TRUE(vaiPara(f, 21));
    EXPECT_EQ(f->CorLinhaNota(f->QueryNF.RecNo()), clGreen);

    const struct {
        const char *situacao, *devolvidas;
        TColor cor;
    } cores[] = {{"AUTORIZADO", "", clGreen},     {"REJEITADO", "", clOlive},  {"DENEGADO", "", clRed},
                 {"CANCELADO", "", clMaroon},     {"INUTILIZADO", "", clGray}, {"", "", clBlack},
                 {"CANCELADO", "3", clPurple}};
    // Each situation has its own colour when there are no returns. Any non-empty returns text
    // gives purple, even over CANCELADO.
    for (const auto &c : cores)
        EXPECT_EQ(kv::CorNotaConsultaNF(c.situacao, c.devolvidas), c.cor) << c.situacao << '/' << c.devolvidas;

    // "Sim" keeps the returned sales only.
    f->ComboNfDevol->SetItemIndex(1);
    f->tbSelecionarClick(nullptr);
    EXPECT_EQ(numeros(f), "20");
}

TEST_F(TelaConsultaNF, TheCurrentInvoiceBringsItsItemsBatchesHistoryObservationAndCorrectionLetters)
{
    TFormConsultaNF *f = abre();
    f->tbSelecionarClick(nullptr);
    ASSERT_TRUE(vaiPara(f, 20));
    // 20 brings its 2 items, its 2 nfs history rows, its observation, and the texts of its
    // correction letter joined by line breaks.
    EXPECT_EQ(f->QueryNFI.RecordCount(), 2);
    EXPECT_EQ(f->Memo1->Text(), "ENTREGAR CEDO");
    EXPECT_EQ(f->QueryNFS.RecordCount(), 2);
    EXPECT_EQ(f->MemonfcceTextoSugerido->Text(), "PESO BRUTO: 10\nVOLUMES: 2");
    // The batches follow the current item's product.
    ASSERT_TRUE(f->QueryNFI.Locate(QStringLiteral("nfiprocod"), 1));
    EXPECT_EQ(f->QueryNFILote.RecordCount(), 2);
    ASSERT_TRUE(f->QueryNFI.Locate(QStringLiteral("nfiprocod"), 2));
    EXPECT_EQ(f->QueryNFILote.RecordCount(), 1);
    EXPECT_EQ(f->QueryNFILote.FieldByName("lotedes")->AsString(), "LOTE C");

    // Moving to 21 must clear the observation and correction texts rather than keep those of 20.
    ASSERT_TRUE(vaiPara(f, 21));
    EXPECT_EQ(f->QueryNFI.RecordCount(), 1);
    EXPECT_EQ(f->QueryNFS.RecordCount(), 0);
    EXPECT_EQ(f->Memo1->Text(), "");
    EXPECT_EQ(f->MemonfcceTextoSugerido->Text(), "");
}

// The documents of invoice 20 (series 1, customer 50) against those of
// invoice 20 of series 2 (customer 51, no items, so never listed) and of a
// supplier's invoice 20: the number alone names neither.
const char *const kDocumentosNota20 = R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfcadhorario, nfdemi, nfvl, nfvlpro)
  values (1010, 10, 51, 20, '2', 'FT', 211, current_date + time '11:00', current_date, 30, 30);
insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprnfcod, cpr_notafiscal) values
  (10, 1, 'CRC', 50, 52, 1003, '20'), (10, 2, 'CRC', 51, 51, 1010, '20');
insert into doc (docempparcod, doccod, doctipo, docsta, docdevparcod, docfunparcod, doctccod, docv, docdesc,
                 doc_notafiscal, docparc, docdvenc) values
  (10, 501, 'CRC', 'LA', 52, 101, 1, 75, 0, '20-1', '1', current_date + 30),
  (10, 502, 'CRC', 'BA', 52, 101, 1, 75, 0, '20', '2', current_date + 60),
  (10, 503, 'CRC', 'LA', 51, 101, 1, 30, 0, '20', '1', current_date + 30),
  (10, 504, 'CPF', 'LA', 61, 101, 1, 99, 0, '20', '1', current_date + 30),
  (10, 505, 'CRC', 'LA', 50, 101, 1, 40, 0, '20', '', current_date + 90),
  (11, 506, 'CRC', 'LA', 50, 101, 1, 10, 0, '20', '1', current_date + 30);
insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) values
  (10, 1, 1, 501), (10, 1, 2, 502), (10, 2, 1, 503);
)";

TEST_F(TelaConsultaNF, TheHistoryShowsTheInvoicesOwnDocumentsNotThoseOfAnotherSeriesOrPartnerWithItsNumber)
{
    // The extra rows include another invoice numbered 20 in series 2 and documents whose number
    // text "20" belongs to other partners, series or companies.
    tdb.exec(kDocumentosNota20);
    TFormConsultaNF *f = abre();
    f->tbSelecionarClick(nullptr);
    ASSERT_TRUE(vaiPara(f, 20));
    QStringList documentos;
    for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next())
        documentos << f->QueryDoc.FieldByName("doccod")->AsString();
    // 501 and 502 are instalments of its receivable (the guarantor 52 owes
    // them; 501 was written at posting with number and series); 505 is
    // its customer's document of that number that no other receivable
    // owns (a renegotiation's). 503 is series 2's, 504 a supplier's, 506
    // company 11's.
    EXPECT_EQ(documentos.join(u','), "501,502,505");
}

// Sale situation 3 sets RGEx to 1; situation 2 sets it back to 0. RGEx is also reset from 2 to 0
// when ComboNfDevol is 1.
TEST_F(TelaConsultaNF, CancelledNFeSwitchShowToDeletedAndAnyOtherSituationBack)
{
    TFormConsultaNF *f = abre();
    f->CBSitReceita->SetItemIndex(3);
    f->CBSitReceitaChange(nullptr);
    EXPECT_EQ(f->RGEx->ItemIndex(), 1);
    f->CBSitReceita->SetItemIndex(2);
    f->CBSitReceitaChange(nullptr);
    EXPECT_EQ(f->RGEx->ItemIndex(), 0);
    f->RGEx->SetItemIndex(2);
    f->ComboNfDevol->SetItemIndex(1);
    f->CBSitReceitaChange(nullptr);
    EXPECT_EQ(f->RGEx->ItemIndex(), 0);
}

TEST_F(TelaConsultaNF, ARepresentativeWithoutTheRightSeesOnlyHisOwnSales)
{
    // 23 is moved to today at 08:00, and user 101 becomes a representative. Without the privilege,
    // only 21, whose representative is 101, is listed.
    tdb.exec("update nf set nfcadhorario = current_date + time '08:00' where nfnum = 23;"
             "insert into rca (rcaparcod) values (101)");
    TFormConsultaNF *f = abre();
    // The representative field is filled with the user and locked: read-only text and a disabled
    // search button.
    EXPECT_EQ(f->EditRcaCod->Text(), "101");
    EXPECT_EQ(f->EditRcaDes->Text(), "ANA");
    EXPECT_TRUE(f->EditRcaCod->isReadOnly());
    EXPECT_FALSE(f->bbRca->isEnabled());
    f->tbSelecionarClick(nullptr);
    EXPECT_EQ(numeros(f), "21");
    // The form is deleted here, and abre replaces the pointer right after, so the destructor
    // deletes only the second form.
    delete FormConsultaNF;

    // With the privilege the representative field is left empty and editable. All of today's sales
    // are listed, with 23 first at 08:00.
    tdb.exec("insert into privesp values (101, 'VISUALIZAR_VENDA_DE_TERCEIROS')");
    f = abre();
    EXPECT_EQ(f->EditRcaCod->Text(), "");
    EXPECT_FALSE(f->EditRcaCod->isReadOnly());
    f->tbSelecionarClick(nullptr);
    EXPECT_EQ(numeros(f), "23,21,20");
}

TEST_F(TelaConsultaNF, TheCompanyTypedIsTheCompanyDescribed)
{
    // User 101 is given companies 10 and 11, and the description follows the company code.
    tdb.exec("insert into usuemp (usuempfunparcod, usuempempparcod) values (101, 10), (101, 11)");
    TFormConsultaNF *f = abre();
    EXPECT_EQ(f->EditEmpDes->Text(), "MATRIZ");
    f->EditEmp->setFocus();
    f->EditEmp->selectAll();
    // The description is updated only once the focus leaves the field, so the test moves the focus
    // and processes events before checking.
    kv::test::type(QStringLiteral("11"));
    f->Editpar->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->EditEmpDes->Text(), "FILIAL");
}

TEST_F(TelaConsultaNF, TheInstitutionTextIsSearchedLiterallyAndTodosFiltersNothing)
{
    TFormConsultaNF *f = abre();
    QStringList itens = f->cbInstituicao->Items();
    ASSERT_EQ(itens.value(0), "Todos");
    itens.sort();
    EXPECT_EQ(itens, (QStringList{"BANCO D'OURO 10% JUROS", "BANCO D'OURO 105 JUROS", "Todos"}));
    const struct {
        const char *texto;
        const char *numeros;
    } casos[] = {{"d'ouro 10%", "20"}, {"D'OURO 10", "21,20"}, {"Todos", "21,20"}, {"", "21,20"}, {"_", ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        f->cbInstituicao->SetText(QString::fromUtf8(c.texto));
        f->tbSelecionarClick(nullptr);
        EXPECT_EQ(numeros(f), c.numeros);
    }
}

TEST_F(TelaConsultaNF, TheReportsGetTheFiltersAsParameters)
{
    TFormConsultaNF *f = abre();
    // These settings fill the first report's parameter text, and the printing handlers hand that
    // text to the hook.
    f->Dti->SetDate(QDate(2024, 5, 1));
    f->Dtf->SetDate(QDate(2024, 5, 31));
    f->cbInstituicao->SetText("BANCO D'OURO");
    f->EditTipoOpnfCod->SetText("VÁRIOS");
    f->EditTipoOpnfDes->SetText("VE,BO");
    f->bbImprimirNFClick(nullptr);
    f->EditTipoOpnfCod->SetText("VE");
    f->EditTipoOpnfDes->SetText("VENDA");
    f->EditEmp->SetText("VÁRIOS");
    f->EditEmpDes->SetText("10,11");
    f->bbImprimirNFItensClick(nullptr);
    ASSERT_EQ(relatorios.size(), 2);
    // With "VÁRIOS", P_TOPNF is built from the quoted codes in the description. The institution's
    // blank becomes "_", and every unset filter is 0.
    EXPECT_EQ(relatorios[0],
              "th_consulta_nf| P_USU=101 P_EMP=10 P_DTQD=N P_TPDT=0 P_DTDE=2024-05-01 P_DTATE=2024-05-31 P_CLI=0 "
              "P_GRUPOCLI=0 P_RCA=0 P_RCAALT=0 P_PRO=0 P_OPNF=0 P_TOPNFA=N P_TOPNF='VE','BO' P_TC=0 P_NFSTA=0 "
              "P_NF=0 P_SERIE=0 P_ESPECIE=0 P_CARR=0 P_AV=0 P_PLPG=0 P_UVE=0 P_CFOP=0 P_FORN=0 P_LOTE=0 "
              "P_STAOPNF=0 P_NAT=1 P_CBUF=0 P_UF=0 P_SITREC=0 P_CBVLNF=0 P_VLININF=0 P_VLFIMNF=0 P_CBQTDENF=0 "
              "P_QTDEININF=0 P_QTDEFIMNF=0 P_NFDEVOL=0 P_NFDEVOLSERIE=0 P_ORDEM=0 P_INVESTIDOR=0 "
              "P_INSTITUICAO=BANCO_D'OURO P_TRANSP=0 P_COMBONFDEVOL=0");
    // The second report takes the company list from the description when the company is "VÁRIOS".
    // For the single type VE, P_TOPNF reads '0','VE'.
    EXPECT_TRUE(relatorios[1].startsWith("th_consulta_nf_itens| P_USU=101 P_EMP=10,11 "));
    EXPECT_TRUE(relatorios[1].contains(" P_TOPNFA=N P_TOPNF='0','VE' ")) << relatorios[1].toStdString();
}

TEST_F(TelaConsultaNF, AnEmptyListIsNotExported)
{
    // With no items, no invoice can be listed, so the export has nothing to write.
    tdb.exec("delete from nfi");
    TFormConsultaNF *f = abre();
    f->tbSelecionarClick(nullptr);
    kv::ModalScript script;
    script.press("&OK");
    f->ToolButton5Click(nullptr);
    // Exactly one message, answered with OK, is shown, and no export takes place.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Não há o que ser Exportado!")) << script.shown()[0].text.toStdString();
}

TEST_F(TelaConsultaNF, ReuseMakesAPendingOrderOfTheInvoicesCustomerLikeAnOrderCopy)
{
    TFormConsultaNF *f = abre();
    f->tbSelecionarClick(nullptr);
    ASSERT_TRUE(vaiPara(f, 20));
    {
        kv::ModalScript script;
        // The first answer confirms the reuse and the second acknowledges the new order, whose
        // number must be the highest pvcod.
        script.press("&Sim").press("&OK");
        f->ToolButton3Click(nullptr);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Deseja reaproveitar a nota fiscal: 20\ndo cliente: MERCADO AZUL?"))
            << script.shown()[0].text.toStdString();
        EXPECT_TRUE(script.shown()[1].text.endsWith("Nota fiscal 20 copiada - Novo pedido: "
                                                    + valor("select max(pvcod) from pv")))
            << script.shown()[1].text.toStdString();
    }
    const int proximo = valor("select max(pvcod) from pv").toInt();
    // The new order is pending and blocked for customer 50, with no carrier and user 101. Its
    // total of 140 is 2 × 50 + 1 × 40, taken from the invoice's unit prices rather than the table
    // price of 55.
    EXPECT_EQ(valor(QStringLiteral("select pvempparcod || ' ' || pvcliparcod || ' ' || pvopnfcod || ' ' || pvsta || ' "
                                   "' || pvsit || ' ' || pvbloq || ' ' || coalesce(pvcarcod::text, '-') || ' ' || "
                                   "pvcadusuparcod || ' ' || pvvltotal from pv where pvcod = %1")
                        .arg(proximo)),
              "10 50 211 AP BLOQUEADO N - 101 140");
    EXPECT_EQ(valor(QStringLiteral("select string_agg(pviseq || ':' || pviprocod || '/' || pviuvecod || ' ' || "
                                   "trim_scale(pviqtde) || ' x ' || trim_scale(pvivlven), ',' order by pviseq) from pvi "
                                   "where pvipvcod = %1")
                        .arg(proximo)),
              "1:1/101 2 x 50,2:2/201 1 x 40");

    // A refusal of the server shows nothing; a failing call shows its reason.
    tdb.exec("delete from cli where cliparcod = 51");
    ASSERT_TRUE(vaiPara(f, 21));
    {
        kv::ModalScript script;
        script.press("&Sim");
        f->ToolButton3Click(nullptr);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    // The constraint is created "not valid", so existing rows are kept, but any copied item with a
    // positive quantity fails. The second message carries flags 4 and the constraint's name.
    tdb.exec("alter table pvi add constraint tst_sem_copia check (pviqtde < 0) not valid");
    ASSERT_TRUE(vaiPara(f, 20));
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        f->ToolButton3Click(nullptr);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].flags, 4);
        EXPECT_TRUE(script.shown()[1].text.contains("tst_sem_copia")) << script.shown()[1].text.toStdString();
    }
    // Only the first copy exists; the failed copy left no order behind.
    EXPECT_EQ(valor("select count(*) from pv"), "1");
}

TEST_F(TelaConsultaNF, TheServerCopyOfAnInvoiceAndOfAnOrderAreAlike)
{
    // Order 700 is given the same customer and operation as invoice 1003, and is linked to it
    // through nfpvcod.
    kv::test::Pedido(tdb, 700, 50, 211, "FT");
    kv::test::Item(tdb, 700, 1, 101, "2", "50");
    tdb.exec("update pv set pvcarcod = null, pvsit = 'APROVADO', pvbloq = 'S' where pvcod = 700;"
             "update nf set nfpvcod = 700 where nfcod = 1003");
    // Copying the order and then the invoice must give the same state field by field. The invoice
    // copy gets the next order code, one above the order copy.
    const QString pedido = valor("select fpscpvcod from f_pedido_salvar_como(700, 101)");
    const QString nota = valor("select fnscpvcod from f_nf_salvar_como(1003, 101)");
    const auto estado = [this](const QString &pv) {
        return valor(QStringLiteral("select concat_ws(' ', pvempparcod, pvcliparcod, pvopnfcod, pvsta, pvsit, pvbloq, "
                                    "coalesce(pvcarcod::text, '-'), pvcadusuparcod, pvusuparcodalterando, "
                                    "coalesce(pvrefpvcod::text, '-'), pvcadhorario = pvdlanc) from pv where pvcod "
                                    "= %1")
                         .arg(pv));
    };
    EXPECT_EQ(estado(nota), estado(pedido));
    EXPECT_EQ(nota.toInt(), pedido.toInt() + 1);
    // Failures return order code 0 and a message: one for an unknown invoice code, and one for
    // invoice 25, which has no items.
    EXPECT_EQ(valor("select fnscpvcod || ' ' || fnscmens from f_nf_salvar_como(999999, 101)"),
              "0 Nota fiscal 999999 não encontrada");
    EXPECT_EQ(valor("select fnscpvcod || ' ' || fnscmens from f_nf_salvar_como(1008, 101)"),
              "0 Nota fiscal 25 sem itens");
}

} // namespace
