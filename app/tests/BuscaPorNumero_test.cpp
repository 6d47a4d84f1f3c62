// Orders, invoices and titles are numbered per company: two companies hold
// order 5, invoice 501 of customer 50 and title 1 alike, each on a loading
// of its own, and every statement that finds one of them by its number
// finds its own company's row, one row of the table per statement.

#include "core/FormBusca.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"
#include "finance/receivables/ContratoCobranca.h"
#include "invoicing/screens/TFormFat.h"
#include "logistics/loading/RomaneioEntrega.h"
#include "logistics/loading/TransporteNotas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/ObservacaoPedidoNota.h"
#include "sales/baskets/BuscaPedidoCesta.h"
#include "sales/orders/EfetivacaoPedidoVarejo.h"
#include "sales/orders/pv/BuscaPedido.h"
#include "sales/orders/pv/CicloPedido.h"
#include "sales/pricing/TDMPromocao.h"
#include "tests/support/QtPrinters.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Company 20's rows go in first, so that a statement missing the company
// meets them before company 10's.
const char *const kDuasEmpresas = R"(
insert into par (parcod, pardes, parfan, parsit) values (10, 'EMPRESA DEZ', 'DEZ', 'A'), (20, 'EMPRESA VINTE', 'VINTE', 'A'),
  (50, 'CLIENTE', 'CLI', 'A'), (60, 'VENDEDOR', 'VEN', 'A'), (70, 'MOTORISTA DEZ', 'MOT10', 'A'),
  (80, 'MOTORISTA VINTE', 'MOT20', 'A');
insert into mun (muncod, mundes, munufsigla) values (1, 'CURITIBA', 'PR');
insert into loc (loccod, locdes) values (1, 'CENTRO');
insert into cli (cliparcod, clircaparcod, climuncodent, cliloccod) values (50, 60, 1, 1);
insert into tc (tccod, tcdes, tctdoc) values (1, 'DINHEIRO', 'DH');
insert into plpg (plpgcod, plpgdes) values (1, 'A VISTA'), (2, '30 DIAS');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id) values
  (211, 'VENDA', 'S', 'VE', 'NF', 'G', 1);
insert into uve (uveprocod, uvecod, uvepesobruto, uvevolume) values (1, 101, 1.5, 0.5);
insert into car (carcod, carempparcod, carsta, carmotparcod, carcadhorario) values
  (8, 20, 'MT', 80, '2026-03-02 08:00'), (7, 10, 'MT', 70, '2026-03-01 08:00');
insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvcliparcod, pvrcaparcod, pvopnfcod, pvtccod, pvplpgcod, pvppcod,
                pvvltotal, pvcarcod, pvobs, pvrefpvcod) values
  (20, 5, 'AA', 'TL', 50, 60, 211, 1, 2, 2, 10, 8, 'OBS VINTE', 0),
  (20, 6, 'AA', 'BR', 50, 60, 211, 1, 2, 2, 10, 8, null, 0),
  (20, 30, 'EX', 'TL', 50, 60, 211, 1, 2, 2, 10, null, null, 0),
  (20, 40, 'AA', 'TL', 50, 60, 211, 1, 2, 2, 10, null, null, 5),
  (10, 5, 'FT', 'TL', 50, 60, 211, 1, 1, 1, 10, 7, 'OBS DEZ', 0),
  (10, 6, 'AA', 'BR', 50, 60, 211, 1, 1, 1, 10, 7, null, 0),
  (10, 30, 'AA', 'TL', 50, 60, 211, 1, 1, 1, 10, null, null, 0);
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeatecar, pvipromcod) values
  (20, 5, 1, 1, 101, 3, 3, 0), (20, 30, 1, 1, 101, 1, 0, 9),
  (10, 5, 1, 1, 101, 2, 2, 0), (10, 30, 1, 1, 101, 1, 0, 8);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfpvcod, nfcarcod, nfdemi) values
  (2, 20, 50, 501, '1', 'NA', 211, 5, 8, '2026-03-02'), (4, 20, 50, 601, '1', 'NA', 211, 6, 8, '2026-03-02'),
  (1, 10, 50, 501, '1', 'NA', 211, 5, 7, '2026-03-01'), (3, 10, 50, 602, '1', 'NA', 211, 6, 7, '2026-03-01');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfippcod) values (2, 1, 101, 5), (1, 1, 101, 5);
insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, cprdevparcod, cprnfcod, cprdemi) values
  (20, 1, 'CRC', 50, 501, '1', 50, 2, '2026-03-02'), (10, 1, 'CRC', 50, 501, '1', 50, 1, '2026-03-01');
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta) values
  (20, 1, 1, '2026-04-02', 10, 1, 'A'), (10, 1, 1, '2026-04-01', 10, 1, 'B');
)";

// Each helper runs one search against `vuzov` with the session company held in the global
// `CodigoEmpresa`. `BancoDeTela` fills the database from `kDuasEmpresas` before each test.
struct BuscaPorNumero : ::testing::Test, kv::test::BancoDeTela {
    BuscaPorNumero() : BancoDeTela(QString::fromLatin1(kDuasEmpresas)) {}
    // The test changes the global company, so the fixture sets it back to 0 for whatever runs
    // next.
    ~BuscaPorNumero() override { CodigoEmpresa = 0; }

    // Walks every row from `First` to `Eof`, trims each value and joins them with commas. Rows 5
    // and 6 give "5,6", and no rows give "".
    static QString coluna(TQuery &q, const char *campo)
    {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
        return l.join(u',');
    }
    // The order search by an invoice number, in one company.
    QString buscaPedido(const char *nota)
    {
        kv::FiltroBuscaPedido f;
        f.empresa = QString::number(CodigoEmpresa);
        f.nota = QString::fromLatin1(nota);
        // Company 10's order 5 has status FT and company 20's has AA, so both pass this filter,
        // and invoice 501 gives "5" in each company.
        f.status = {QStringLiteral("AA"), QStringLiteral("FT")};
        f.operacoes = {QStringLiteral("G")};
        f.qualquerData = true;
        TQuery q;
        q.SetDatabase(vuzov);
        q.SQL.SetText(kv::SqlBuscaPedidos(f));
        kv::LigaPadrao(q, QStringLiteral("%"));
        q.Open();
        return coluna(q, "pvcod");
    }
    // The basket order search by an invoice number, in the session's company.
    QString buscaPedidoCesta(int nota)
    {
        kv::FiltroBuscaPedidoCesta f;
        f.nota = nota;
        TQuery q;
        q.SetDatabase(vuzov);
        // Company 10 holds invoice 602 on its order 6 and company 20 holds 601 on its order 6.
        // Invoice 602 therefore gives "6" only in company 10.
        q.SQL.SetText(kv::SqlBuscaPedidoCesta(f, 0));
        kv::LigaBuscaPedidoCesta(q, f, 0);
        kv::LigaPadrao(q, QStringLiteral("%"));
        q.Open();
        return coluna(q, "pvcod");
    }
    // A loading lookup (:0 the typed beginning of the code).
    static QString carregamentos(const QString &sql)
    {
        TQuery q;
        q.SetDatabase(vuzov);
        q.SQL.SetText(sql);
        // With "%" as the typed beginning, the code does not narrow the lookup; only the
        // statement's own conditions, such as the company, do.
        q.Params[0].SetAsString(QStringLiteral("%"));
        q.Open();
        return coluna(q, "Carregamento");
    }
    // The transport control's invoices by number, in the session's company.
    static QString notasTransporte(const char *numero)
    {
        kv::FiltroNotasTransporte f;
        f.empresa = CodigoEmpresa;
        f.numero = QString::fromLatin1(numero);
        f.qualquerData = true;
        // The statement comes with its values in order, and they are bound by position.
        const kv::SqlComParametros s = kv::SqlNotasTransporte(f);
        TQuery q;
        q.SetDatabase(vuzov);
        q.SQL.SetText(s.texto);
        for (int i = 0; i < s.parametros.size(); ++i)
            q.Params[i].SetValue(s.parametros[i]);
        q.Open();
        return coluna(q, "nfcod");
    }
    // The collection contract's output invoices by number, in the session's
    // company.
    static QString notasContrato(const char *numero)
    {
        kv::FiltroContratoCobranca f;
        f.empresa = CodigoEmpresa;
        f.natureza = u'S';
        f.numero = QString::fromLatin1(numero);
        f.qualquerData = true;
        QVariantList p;
        const QString sql = kv::SqlContratoCobranca(f, p);
        // `p` is filled by `SqlContratoCobranca` above, so it must be built before the query
        // opens.
        const auto q = AbreConsulta(sql, p);
        return coluna(*q, "nfcod");
    }
    QString instalmentsOfTheOrder(int pedido)
    {
        kv::EfetivacaoPedidoPV ef;
        ef.Abre(pedido);
        // The column read is the instalment's company, so "20" shows the row came from company 20.
        // Company 10's instalment has status B and gives no row.
        return coluna(ef.QueryCPRPG, "cprpgcprempparcod");
    }
    QString planoDoRomaneio(int carregamento)
    {
        QStringList l;
        // Each invoice reads as number:plan. "501:A VISTA,602:" for loading 7 means invoice 602
        // came back with an empty plan.
        for (const auto &n : kv::LeNotasRomaneio(QStringLiteral("nfpvcarcod = %1").arg(carregamento), CodigoEmpresa))
            l << QString::number(n.numero) + u':' + n.plano;
        return l.join(u',');
    }
};

TEST_F(BuscaPorNumero, EachCompanyFindsItsOwnRowByTheSameNumber)
{
    // Holds a case's label, the call under test, and the text expected in company 10 and in
    // company 20. An empty expectation means no rows.
    struct Caso {
        const char *busca;
        std::function<QString(BuscaPorNumero &)> resultado;
        const char *empresa10;
        const char *empresa20;
    };
    // Several cases pass fixed loadings or companies, so both columns hold the same text.
    // Promotion 8 appears on company 10's live order 30 and gives "1" in both sessions.
    const Caso casos[] = {
        {"order search by invoice 501", [](BuscaPorNumero &t) { return t.buscaPedido("501"); }, "5", "5"},
        {"basket order search by invoice 602", [](BuscaPorNumero &t) { return t.buscaPedidoCesta(602); }, "6", ""},
        {"basket order search by invoice 601", [](BuscaPorNumero &t) { return t.buscaPedidoCesta(601); }, "", "6"},
        {"order's stored status", [](BuscaPorNumero &) { return kv::StatusGravadoPedido(5); }, "FT", "AA"},
        {"order another order refers to",
         [](BuscaPorNumero &) { return kv::RecusaPedidoReferenciado(5).section(u'\r', 0, 0); }, "",
         "Este pedido esta referenciado ao pedido: 40"},
        {"promotion 9 used by a live order (only company 20's deleted order 30 has it)",
         [](BuscaPorNumero &) { return QString::number(int(kv::PromocaoEmPedido(9))); }, "0", "0"},
        {"promotion 8 used by a live order",
         [](BuscaPorNumero &) { return QString::number(int(kv::PromocaoEmPedido(8))); }, "1", "1"},
        {"loading's weight and volume on the invoicing screen",
         [](BuscaPorNumero &) {
             // The totals are read at positions 3 and 4 as weight and volume. Loading 7 carries 2
             // units at 1.5 and 0.5 each, giving 3/1; loading 8 carries 3 units, giving 4.5/1.5.
             const QVariantList a = kv::TotaisCarregamentoFaturamento(7, 10);
             const QVariantList b = kv::TotaisCarregamentoFaturamento(8, 20);
             return QStringLiteral("7:%1/%2 8:%3/%4")
                 .arg(a.value(3).toDouble())
                 .arg(a.value(4).toDouble())
                 .arg(b.value(3).toDouble())
                 .arg(b.value(4).toDouble());
         },
         "7:3/1 8:4.5/1.5", "7:3/1 8:4.5/1.5"},
        {"delivery list's payment plan of the invoice's order",
         [](BuscaPorNumero &t) { return t.planoDoRomaneio(CodigoEmpresa == 10 ? 7 : 8); }, "501:A VISTA,602:",
         "501:30 DIAS,601:"},
        {"printed invoice's order observation",
         [](BuscaPorNumero &) { return kv::ObservacaoPedidoNota(50, 501, QStringLiteral("1"), CodigoEmpresa); },
         "OBS DEZ", "OBS VINTE"},
        {"counter loading with open instalments",
         [](BuscaPorNumero &) {
             // Loading 7's only instalment is company 10's, with status B, and gives 0. Loading
             // 8's is company 20's, with status A, and gives 1, so "01" is expected in both
             // sessions.
             return QStringLiteral("%1%2")
                 .arg(int(kv::EfetivacaoCaixaBalcao::CarregamentoComParcelasAbertas(7)))
                 .arg(int(kv::EfetivacaoCaixaBalcao::CarregamentoComParcelasAbertas(8)));
         },
         "01", "01"},
        {"transport control's lookup of loadings with open instalments",
         [](BuscaPorNumero &) { return carregamentos(kv::SqlCarregamentosParcelasAbertas(CodigoEmpresa)); }, "",
         "8"},
        {"collection contract's lookup of loadings",
         [](BuscaPorNumero &) { return carregamentos(kv::SqlCarregamentosContrato(CodigoEmpresa)); }, "7", "8"},
        {"transport control's invoices numbered 501", [](BuscaPorNumero &) { return notasTransporte("501"); }, "1",
         "2"},
        {"collection contract's invoices numbered 501", [](BuscaPorNumero &) { return notasContrato("501"); }, "1",
         "2"},
        {"retail settlement's open instalments of order 5",
         [](BuscaPorNumero &t) { return t.instalmentsOfTheOrder(5); }, "", "20"},
    };
    // Company 10 runs first, so a statement that ignores the session would pick company 20's row
    // and miss company 10's expectation.
    for (const int empresa : {10, 20}) {
        CodigoEmpresa = empresa;
        for (const Caso &c : casos) {
            // Labels each failure with the company and the case, since one test body covers every
            // pair.
            SCOPED_TRACE(QStringLiteral("company %1: %2").arg(empresa).arg(QString::fromUtf8(c.busca)).toStdString());
            EXPECT_EQ(c.resultado(*this), QString::fromUtf8(empresa == 10 ? c.empresa10 : c.empresa20));
        }
    }
}

} // namespace
