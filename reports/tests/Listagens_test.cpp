// Every report and listing that sums documents, over one set of documents:
// a live sale, the same sale cancelled, a customer's return, a sale of
// another company with the same number and a sale without an order. Each
// row of the table says what its report shows: each live document once,
// the cancelled one and the other company's never, the return only where
// the report lists it on purpose and then not as a sale, and totals that
// are the sum of the lines shown.
#include "reports/RegistroRelatorios.h"
#include "reports/RelMetaFat.h"
#include "reports/RelTotalVenCPF.h"
#include "reports/RelVendaCPF.h"
#include "reports/TFrmRelCliCompPro.h"
#include "reports/TFrmRelCliQtdeAnimais.h"
#include "reports/TFrmRelEst.h"
#include "reports/TFrmRelNFI.h"
#include "reports/TFrmRelPrecMedio.h"
#include "reports/tests/ApoioDesenho.h"

#include "core/SaidaImpressao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "printing/CondicaoImpressao.h"
#include "printing/EventosCar.h"
#include "printing/MapaSeparacaoTexto.h"
#include "printing/tests/ApoioImpressao.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Company 1, whose session runs the reports, and company 2. In March 2026:
//   5001/1 of company 1: order 8001 of the individual 101, 10 units of rice
//          for 100,00 (ICMS base 100,00 at 12%), loading 1700;
//   5002/1 of company 1: order 8002 of customer 100, 99 units for 999,00,
//          cancelled with its order, loading 1700;
//   5003/1 of company 1: customer 101 returns 3 units (30,00), an incoming
//          invoice;
//   5004/1 of company 1: 5 units for 50,00 to customer 100, from no order
//          (a manifest's items carry order 0), loading 1700;
//   5001/1 of company 2: its own order 8001 of customer 101, 77 units for
//          777,00, naming loading 1700 too;
//   899/1 of company 1: the purchase of 10 units of rice for 80,00 (base
//          80,00 at 12%).
// Each sale has one instalment of its value by bank slip.
const char *const kDocumentos = R"(
insert into par (parcod, pardes, parfan, parcnpjcpf) values (2, 'OUTRA EMPRESA LTDA', 'OUTRA', '99888777000166'),
  (300, 'FORNECEDOR UM', 'FORN', '55666777000199');
insert into emp (empparcod) values (2);
insert into conf (confempparcod) values (2) on conflict do nothing;
update conf set confimpsummapsep = 'S', confimpobsmapsep = 'N', confquebraend = 'N', conf_imprromcontato = 'N';
update par set parmuncod = 4106902;
update cli set cli_cabecas_gado = 10;
insert into rca (rcaparcod) values (50);
insert into tc (tccod, tcdes, tctdoc) values (3, 'BOLETO', 'BO');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (515, 'VENDA', 'S', 'VE', 'NF', 1, 'GC'), (565, 'DEVOLUCAO DE VENDA', 'E', 'DV', 'NF', 1, 'GC'),
  (615, 'COMPRA', 'E', 'CO', 'NF', 1, 'GC');
insert into seg (segcod, segdes) values (1, 'ARROZ');
insert into marcas (marcascod, marcasdes) values (1, 'TIO');
insert into sseg (ssegcod, ssegdes) values (1, 'SACO');
insert into pro (procod, prodes, proref, prosegcod, promarcascod, prossegcod, proembmaster, proqem) values
  (1, 'ARROZ', 'AR1', 1, 1, 1, 1, 1);
insert into est (estprocod, estempparcod, estend, estendresumido, estdispven) values
  (1, 1, 'A-01', 'A', 'S'), (1, 2, 'A-01', 'A', 'S');
insert into uve (uvecod, uveprocod, uveestprocod, uveestempparcod, uvessegcod, uvedes, uvetipo, uveun, uvemult, uvecom,
                 uvepesob, uvepesobruto, uvevol) values
  (1, 1, 1, 1, 1, 'SACO', 'P', 'SC', 1, 'S', 1, 1, 0.01);
insert into car (carcod, carempparcod, carparcod, carsta, carcadhorario) values
  (1700, 1, 60, 'FT', '2026-03-09 08:00');
insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi, carsobs) values
  (1700, 1, 'MT', '2026-03-09 08:00', 'Montado.'), (1700, 1, 'FT', '2026-03-09 18:00', 'Faturado.');
insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvopnfcod, pvsta, pvca, pvvt, pvvltotal, pvvltotalate,
                pvcarcod, pvtccod, pvppcod, pvplpgcod, pvcadhorario, pvdlanc, pvdtprog, pvvtatecar) values
  (8001, 1, 101, 50, 515, 'FT', 'VE', 100, 100, 100, 1700, 3, 1, 1, '2026-03-08 10:00', '2026-03-08 10:00',
   '2026-03-08', 100),
  (8002, 1, 100, 50, 515, 'EX', 'VE', 999, 999, 999, 1700, 3, 1, 1, '2026-03-08 11:00', '2026-03-08 11:00',
   '2026-03-08', 999),
  (8001, 2, 101, 50, 515, 'FT', 'VE', 777, 777, 777, 1700, 3, 1, 1, '2026-03-08 10:00', '2026-03-08 10:00',
   '2026-03-08', 777);
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvecod, pviuvessegcod, pviuvedes, pviuveun,
                 pviuvemult, pvivvate, pvivlven, pviqtde, pviqtdeate, pviqtdeatecar) values
  (8001, 1, 1, 1, 1, 1, 'SACO', 'SC', 1, 10, 10, 10, 10, 10),
  (8002, 1, 1, 1, 1, 1, 'SACO', 'SC', 1, 10, 10, 99, 99, 99),
  (8001, 2, 1, 1, 1, 1, 'SACO', 'SC', 1, 10, 10, 77, 77, 77);
insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) values
  (1, 8001, 'AP', '2026-03-08 10:00'), (1, 8001, 'AA', '2026-03-08 10:05'), (1, 8001, 'FT', '2026-03-09 18:00'),
  (1, 8002, 'AP', '2026-03-08 11:00'), (1, 8002, 'AA', '2026-03-08 11:05'), (1, 8002, 'FT', '2026-03-09 18:00'),
  (1, 8002, 'EX', '2026-03-09 19:00'),
  (2, 8001, 'AP', '2026-03-08 10:00'), (2, 8001, 'AA', '2026-03-08 10:05'), (2, 8001, 'FT', '2026-03-09 18:00');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdlan, nfpvcarcod, nfcarcod,
                nfpvcod, nfvc, nfvl, nfvp, nfbcicms, nfvicms, nfmotcod) values
  (1, 1, 101, 5001, '1', 515, 'IM', '2026-03-09', '2026-03-09', 1700, 1700, 8001, 100, 100, 100, 100, 12, 60),
  (2, 1, 100, 5002, '1', 515, 'EX', '2026-03-09', '2026-03-09', 1700, 1700, 8002, 999, 999, 999, 999, 119.88, 60),
  (3, 1, 101, 5003, '1', 565, 'FT', '2026-03-10', '2026-03-10', 0, 0, 0, 30, 30, 30, 30, 3.6, null),
  (4, 1, 100, 5004, '1', 515, 'IM', '2026-03-09', '2026-03-09', 1700, 1700, 0, 50, 50, 50, 50, 6, 60),
  (5, 2, 101, 5001, '1', 515, 'IM', '2026-03-09', '2026-03-09', 1700, 1700, 8001, 777, 777, 777, 777, 93.24, 60),
  (6, 1, 300, 899, '1', 615, 'FT', '2026-03-01', '2026-03-01', 0, 0, 0, 80, 80, 80, 80, 9.6, null);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfipprocod, nfipuvessegcod, nfipuveun, nfipuvemult, nfiqtde,
                 nfi_qtde_bon, nfivt, nfippcod, nfialiqicms, nfivbcicms) values
  (1, 1, 1, 1, 1, 'SC', 1, 10, 0, 100, 8001, 12, 100), (2, 1, 1, 1, 1, 'SC', 1, 99, 0, 999, 8002, 12, 999),
  (3, 1, 1, 1, 1, 'SC', 1, 3, 0, 30, 0, 12, 30), (4, 1, 1, 1, 1, 'SC', 1, 5, 0, 50, 0, 12, 50),
  (5, 1, 1, 1, 1, 'SC', 1, 77, 0, 777, 8001, 12, 777), (6, 1, 1, 1, 1, 'SC', 1, 10, 0, 80, 0, 12, 80);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprnfcod) values
  (901, 1, 'CRC', 5001, '1', 101, 1), (902, 1, 'CRC', 5002, '1', 100, 2), (904, 1, 'CRC', 5004, '1', 100, 4),
  (905, 2, 'CRC', 5001, '1', 101, 5);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta) values
  (901, 1, 1, '2026-04-09', 100, 3, 'A'), (902, 1, 1, '2026-04-09', 999, 3, 'A'),
  (904, 1, 1, '2026-04-09', 50, 3, 'A'), (905, 2, 1, '2026-04-09', 777, 3, 'A');
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

// Fixture over kDocumentos: the base loads those statements, then the constructor fixes the clock
// and user, registers the report screens and the printing routines, and the destructor undoes each
// of these so no screen or registration of one test reaches the next.
struct Listagens : kv::test::BaseImpressao {
    Listagens() : BaseImpressao(QString::fromUtf8(kDocumentos))
    {
        // The clock stands at 12 March 2026, after every document date in the set.
        FixaRelogio(QStringLiteral("2026-03-12 10:00:00-03"));
        LoginUsuario = QStringLiteral("ana");
        kv::RegistraTelasRelatorios();
        // The printer-choice hook is saved before RegistraImpressao and put back right after it,
        // so whatever that call leaves in the hook is undone and the one in force before the
        // fixture stays.
        const auto escolha = kv::MostraEscolhaImpressora;
        kv::RegistraImpressao();
        kv::MostraEscolhaImpressora = escolha;
    }
    ~Listagens()
    {
        // The screens are global pointers that abre fills; each one the table may have opened is
        // deleted here so none stays open after the test.
        for (TForm *f : std::initializer_list<TForm *>{FrmRelNFI, FrmRelPrecMedio, FrmRelCliCompPro,
                                                       FrmRelCliQtdeAnimais})
            delete f;
        kv::LimpaRegistrosImpressao();
        kv::LimpaRegistroTelas();
        LoginUsuario.clear();
    }
    // Reads back a file that a print sent to file left under NaMesa, decoding its bytes as
    // Latin-1.
    QString naMesa(const char *arquivo) const
    {
        return QString::fromLatin1(kv::test::LeArquivo(NaMesa(QString::fromLatin1(arquivo))));
    }
    // Deletes any earlier instance held in the global, then opens the screen by its class name and
    // returns what the global holds afterwards, so each call gives a fresh screen with default
    // filters and not one a previous case left changed.
    template <class T>
    T *abre(T *&variavel, const char *classe)
    {
        delete variavel;
        kv::MostraTela(QString::fromLatin1(classe));
        return variavel;
    }
    // The screens as the table runs them: the outgoing invoices of any date,
    // the average prices of March, and the two printed reports of any date,
    // their totals (`rotulo` and the values after the first) over the text.
    TFrmRelNFI *saidasPorProduto()
    {
        TFrmRelNFI *f = abre(FrmRelNFI, "TFrmRelNFI");
        // ToolButton1 runs the query; callers then read the QRelEst rows and the Panel1 caption
        // off the screen returned.
        f->rdNatureza->SetItemIndex(1);
        f->CheckQData->SetChecked(true);
        f->ToolButton1->Click();
        return f;
    }
    TFrmRelPrecMedio *precoMedioDeMarco()
    {
        TFrmRelPrecMedio *f = abre(FrmRelPrecMedio, "TFrmRelPrecMedio");
        // 1 to 31 March takes in the purchase 899 of 1 March and the return 5003 of 10 March,
        // which is why the average-price case expects rows for operations 615 and 565 as well as
        // 515.
        f->DTP1Qui->SetDate(QDate(2026, 3, 1));
        f->DTP2Qui->SetDate(QDate(2026, 3, 31));
        f->ToolButton1->Click();
        return f;
    }
    QString vendasPorCliente(const QString &rotulo)
    {
        // The screen prints through a report file, so the clicks run inside impresso while its
        // capture is live.
        return impresso(rotulo, [this] {
            TFrmRelCliCompPro *f = abre(FrmRelCliCompPro, "TFrmRelCliCompPro");
            f->RadioGroup1->SetItemIndex(0);
            f->CheckQualquerData->SetChecked(true);
            f->ToolButton1->Click();
        });
    }
    QString clientesPorRebanho(const QString &rotulo)
    {
        return impresso(rotulo, [this] { abre(FrmRelCliQtdeAnimais, "TFrmRelCliQtdeAnimais")->ToolButton1->Click(); });
    }
    // Runs imprime under a live ImpressaoRave and returns the first captured print's text, led by
    // a totals line when rotulo is not empty. Example: rotulo "Totais: " with values after the
    // first of "15" and "150" gives "Totais: 15 150\n" before the text. No print gives an empty
    // string, so each expected count of 1 then fails and shows the empty text.
    static QString impresso(const QString &rotulo, const std::function<void()> &imprime)
    {
        kv::test::ImpressaoRave impressao;
        imprime();
        if (impressao.impressoes.isEmpty())
            return QString();
        // The first value is skipped; only the rest are joined, with single spaces.
        const QString totais =
            rotulo.isEmpty() ? QString() : rotulo + impressao.impressoes[0].valores.mid(1).join(u' ') + u'\n';
        return totais + impressao.impressoes[0].texto;
    }
};

// What a drawn report wrote, one text a line.
QString Desenhado(const kv::CanvasGravacao &canvas)
{
    // Each text is trimmed before joining, so "Total:\n100,00" matches whatever padding the label
    // and the value were drawn with, as long as they were drawn one right after the other.
    QStringList t;
    for (const kv::test::TextoDesenhado &e : kv::test::TextosDesenhados(canvas))
        t << e.texto.trimmed();
    return t.join(u'\n');
}

// The rows of a dataset, the fields of each joined by "|".
QString Linhas(TDataSet &q, std::initializer_list<const char *> campos)
{
    QStringList r;
    // Walks from First to Eof and leaves the cursor at the end; DisplayText gives each field as
    // formatted for display, which is what lets the money case see "123.506,78" rather than the
    // raw number.
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList l;
        for (const char *c : campos)
            l << q.FieldByName(QString::fromLatin1(c))->DisplayText();
        r << l.join(u'|');
    }
    return r.join(u'\n');
}

// One row of a table: a name for the failure trace, a function that runs one report on the shared
// fixture and returns its text, and the expected count of each fragment.
struct Caso {
    const char *nome;
    std::function<QString(Listagens &)> texto;
    // Each text and how many times the report shows it.
    std::vector<std::pair<QString, int>> esperado;
};

// Runs each report of the table and counts in what it shows each text.
template <std::size_t N>
void Confere(Listagens &l, const Caso (&casos)[N])
{
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A script per case records every modal the report shows; the report must show none, and a
        // failure prints the last one's text.
        kv::ModalScript script;
        const QString texto = c.texto(l);
        // A count of 0 asserts that a fragment is absent; each failure prints the fragment and the
        // whole text.
        for (const auto &[trecho, vezes] : c.esperado)
            EXPECT_EQ(texto.count(trecho), vezes) << trecho.toStdString() << "\n" << texto.toStdString();
        EXPECT_TRUE(script.shown().empty()) << script.last().text.toStdString();
    }
}

TEST(Listagens, EachLiveDocumentOnceAndTotalsOfTheLinesShown)
{
    using namespace Qt::Literals::StringLiterals;
    const Caso casos[] = {
        {"delivery list, default layout",
         [](Listagens &l) {
             // The condition names loading 1700, which company 2's invoice 5001 also names; its
             // 777,00 must stay out, as must the cancelled 5002 and the return 5003, leaving
             // 100,00 + 50,00 = 150,00 over two deliveries.
             ImprimeRomaneio(u"nfpvcarcod in (1700) and "_s, kv::DestinoArquivo, false);
             return l.naMesa("Romaneio.txt");
         },
         {{u" 005001-1"_s, 1}, {u" 005004-1"_s, 1}, {u"005002"_s, 0}, {u"005003"_s, 0}, {u"777,00"_s, 0},
          {u"TOTAL GERAL :                               150,00"_s, 1},
          {u"  | BOLETO:                                 150,00 |"_s, 1},
          {u"  | NUM. ENTREGAS :                              2 |"_s, 1}}},
        {"daily invoicing report (the default layout's summary)",
         [](Listagens &l) {
             // The last argument true prints the summary: no invoice numbers, but the same 150,00
             // total and bank-slip line.
             ImprimeRomaneio(u"nfpvcarcod in (1700) and "_s, kv::DestinoArquivo, true);
             return l.naMesa("Romaneio.txt");
         },
         {{u"005001"_s, 0}, {u"TOTAL GERAL :                               150,00"_s, 1},
          {u"  | BOLETO:                                 150,00 |"_s, 1}}},
        {"delivery list, layout 1",
         [](Listagens &l) {
             // In layout 1 each invoice number follows a NUL character in the text, which is why
             // those expected fragments start with QChar(0).
             kv::ImprimeRomaneioLayout1(u"nfpvcarcod in (1700) and "_s, kv::DestinoArquivo, false);
             return l.naMesa("Romaneio.txt");
         },
         {{QString(QChar(0)) + u"005001-1"_s, 1}, {QString(QChar(0)) + u"005004-1"_s, 1}, {u"005002"_s, 0},
          {u"777,00"_s, 0}, {u"TOTAL GERAL :                               150,00"_s, 1},
          {u"TOTAL EM BOLETO:                            150,00"_s, 1},
          {u"NUM. NOTAS FISCAIS :                             2"_s, 1},
          {u"NUM. ENTREGAS :                                  2"_s, 1}}},
        {"delivery list of the print manager",
         [](Listagens &l) {
             // respostas holds the answer given when the run asks for a destination, here the file
             // read back afterwards.
             l.respostas = {kv::DestinoArquivo};
             ImprimeRomaneio(u" and P_CARCOD = 1700 "_s);
             return l.naMesa("Romaneio.txt");
         },
         {{u" 005001-1"_s, 1}, {u" 005004-1"_s, 1}, {u"005002"_s, 0}, {u"777,00"_s, 0},
          {u"TOTAL GERAL :                               150,00"_s, 1},
          {u"  | BOLETO:                                 150,00 |"_s, 1},
          {u"  | NUM. ENTREGAS :                              2 |"_s, 1}}},
        {"picking map of the loading, with its summary",
         [](Listagens &l) {
             // Only order 8001's 100,00 and 10 units are expected: 5004 carries order 0, 8002 is
             // cancelled and company 2's order 8001 belongs to the other company.
             kv::ImprimeMapaSeparacao(1, 1700, u"()"_s, kv::DestinoArquivo, false);
             return l.naMesa("Mapa.txt");
         },
         {{u"Valor total:                                     100,00"_s, 1},
          {u"Qtde Volumes:                                        10"_s, 1}}},
        {"picking map of an order, layout 3",
         [](Listagens &l) {
             l.respostas = {kv::DestinoArquivo};
             kv::test::AvisosMapaEmArquivo aviso(1);
             // The condition names order 8001 without a company, so the expected absence of 777,00
             // requires the map to keep to the session's company.
             kv::RotinaTexto(u"MAPA_SEP_PED"_s)(u"th_mapa_sep_ped_lay03"_s, kv::CondicaoGerImpr(u"P_PVCOD=8001"_s));
             return l.naMesa("MapPedido.txt");
         },
         {{u"PEDIDO: 8001"_s, 1}, {u"Valor Pedido: 100,00"_s, 1}, {u"777,00"_s, 0}}},
        {"sales to individuals with ICMS debit and credit",
         [](Listagens &) {
             TQuery saida;
             saida.SetDatabase(vuzov);
             kv::SqlVendaCPF({QString(), true, {}, {}, 1}).AplicaEm(saida);
             saida.Open();
             kv::CanvasGravacao canvas(2.54, QSizeF(kv::Mm(297), kv::Mm(210)));
             // Expected debit 12,00 is 5001's ICMS (100,00 at 12%), credit 9,60 is purchase 899's
             // (80,00 at 12%), and the closing debit 2,40 = 12,00 − 9,60; the return 5003 and the
             // cancelled 5002 must appear nowhere.
             kv::RelVendaCPF(&saida, true, u"Periodo : Qualquer Data"_s, u"CIDADE"_s).Desenha(canvas);
             return Desenhado(canvas);
         },
         {{u"5001"_s, 1}, {u"5002"_s, 0}, {u"5003"_s, 0}, {u"Nota de entrada: 000899  serie: 1"_s, 1},
          {u"Total Débito: 12,00"_s, 1}, {u"Total Crédito: 9,60"_s, 1}, {u"\nTotal de Débito: 2,40"_s, 1}}},
        {"sales to consumers summary",
         [](Listagens &) {
             // March for company 1: invoiced 150,00 (5001 + 5004), to individuals 100,00 (5001, to
             // the individual 101); both order totals are expected as 0.00.
             const kv::TotaisVendaCPF t = kv::LeTotaisVendaCPF(QDate(2026, 3, 1), QDate(2026, 3, 31), 1);
             return QStringList{t.faturado.toString(2), t.faturadoCPF.toString(2), t.pedidos.toString(2),
                                t.pedidosCPF.toString(2)}
                 .join(u' ');
         },
         {{u"150.00 100.00 0.00 0.00"_s, 1}}},
        {"billing goal",
         [](Listagens &) {
             kv::FiltroMetaFat f;
             // Both "any" flags are set so no date narrows the orders.
             f.qualquerVenda = f.qualquerFaturamento = true;
             TQuery pedidos;
             pedidos.SetDatabase(vuzov);
             kv::SqlMetaFat(f).AplicaEm(pedidos);
             pedidos.Open();
             kv::CanvasGravacao canvas(1.0);
             kv::RelMetaFat(&pedidos, false, u"DISTRIBUIDORA"_s, u"CIDADE"_s).Desenha(canvas);
             // The rows checked hold only order 8001 with invoice 5001: 8002 is cancelled and 5004
             // has no order to list, and the drawn total matches that single 100,00.
             return Linhas(pedidos, {"pvcod", "nfinfnum", "valor"}) + u'\n' + Desenhado(canvas);
         },
         {{u"8001|5001|100"_s, 1}, {u"8002"_s, 0}, {u"777,00"_s, 0}, {u"Total:\n100,00"_s, 1}}},
        {"average price per product and operation: the return under its own operation",
         [](Listagens &l) {
             TFrmRelPrecMedio *f = l.precoMedioDeMarco();
             // Expected rows: 515 with 15 units and 150,00 (5001 and 5004), 565 with the 3
             // returned units and 30,00, 615 with the 10 bought units and 80,00; the caption sums
             // them, 150,00 + 30,00 + 80,00 = 260,00.
             return Linhas(f->QRelEst, {"nfopnfcod", "opnftopnfcod", "qtde", "valor"}) + u'\n' + f->Panel1->Caption();
         },
         {{u"515|VE|15|150,00"_s, 1}, {u"565|DV|3|30,00"_s, 1}, {u"615|CO|10|80,00"_s, 1}, {u"999"_s, 0},
          {u"777,00"_s, 0}, {u"Valor: 260,00"_s, 1}}},
        {"outgoing invoices per product",
         [](Listagens &l) {
             TFrmRelNFI *f = l.saidasPorProduto();
             // One row for rice: 10 + 5 = 15 units and 100,00 + 50,00 = 150,00; the incoming
             // return is left out.
             return Linhas(f->QRelEst, {"nfipprocod", "qtde", "valor"}) + u'\n' + f->Panel1->Caption();
         },
         {{u"1|15|150,00"_s, 1}, {u"Valor: 150,00"_s, 1}}},
        {"sales by customer and product",
         [](Listagens &l) { return l.vendasPorCliente(u"Totais: "_s); },
         {{u"Totais: 15 150\n"_s, 1}, {u"MERCADO ALFA LTDA"_s, 1}, {u"MERCEARIA BETA"_s, 1}, {u"100,00"_s, 2},
          {u"50,00"_s, 2}, {u"999"_s, 0}, {u"777,00"_s, 0}}},
        {"customers by herd size: the last live sale and the sum of the live sales",
         [](Listagens &l) { return l.clientesPorRebanho(u"QtdeClientes: "_s); },
         // Each customer's one live sale: its items and the sum of his sales
         // show the same figure.
         {{u"QtdeClientes: 2\n"_s, 1}, {u"5004"_s, 1}, {u"5001"_s, 1}, {u"100,00"_s, 2}, {u"50,00"_s, 2},
          {u"999"_s, 0}, {u"777,00"_s, 0}, {u"5003"_s, 0}}},
    };
    // One fixture serves every case in turn; abre replaces the screen each case opens, so cases do
    // not share filter settings.
    Listagens l;
    Confere(l, casos);
}

// The same documents with sale 5001 worth 123.456,78 and a package weighing
// 1.234,50: every money and weight column a report gives a format shows its
// thousands and its two decimals ("123456.78" or "123456,78" is the fault).
TEST(Listagens, MoneyShowsInTheFormatItsColumnGives)
{
    using namespace Qt::Literals::StringLiterals;
    const Caso casos[] = {
        {"outgoing invoices per product: value, average and weight",
         [](Listagens &l) { return Linhas(l.saidasPorProduto()->QRelEst, {"valor", "media", "peso"}); },
         {{u"123.506,78|8.233,79|18.517,50"_s, 1}}},
        {"average price per product and operation: value and average",
         [](Listagens &l) { return Linhas(l.precoMedioDeMarco()->QRelEst, {"nfopnfcod", "valor", "media"}); },
         {{u"515|123.506,78|8.233,79"_s, 1}}},
        {"sales by customer and product: the customer's and the product's value",
         [](Listagens &l) { return l.vendasPorCliente(QString()); },
         {{u"123.456,78"_s, 2}, {u"123456"_s, 0}}},
        {"customers by herd size: the sum of the sales and the items' value",
         [](Listagens &l) { return l.clientesPorRebanho(QString()); },
         {{u"123.456,78"_s, 2}, {u"123456"_s, 0}}},
    };
    Listagens l;
    // Invoice 5001's value and line become 123.456,78 and each package weighs 1.234,50. The
    // outgoing value is then 123.456,78 + 50,00 = 123.506,78, the average 123.506,78 / 15 =
    // 8.233,785… shown as 8.233,79, and the weight 15 × 1.234,50 = 18.517,50.
    l.tdb.exec("update nf set nfvc = 123456.78 where nfcod = 1; update nfi set nfivt = 123456.78 where nfinfcod = 1; "
               "update uve set uvepesob = 1234.5");
    Confere(l, casos);
}

} // namespace
