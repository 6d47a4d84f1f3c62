#include "sales/pricing/GravacaoPrecificacao.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QVariantList>

namespace gravacaoprecificacao {

// One statement for a new and a stored row, so that two workstations saving
// the same product and book both succeed: the second one finds the row and
// updates only what an update writes (the commercial % stays as stored).
const char *const GravaPreco = R"(insert into preco (precolpcod, precoprocod, precodisp, precoperccom,
 precoperccomercial, precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum, precocadusuparcod,
 precocadhorario, acao, precopercoutrasdespvenda, precopercdespfixa, precopercncontr, precomarkupideal)
values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, localtimestamp(0), 'INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO',
 :11, :12, :13, :14)
on conflict (precolpcod, precoprocod) do update set precodisp = excluded.precodisp,
 precoperccom = excluded.precoperccom, precomargideal = excluded.precomargideal,
 precovlvendafuturo = excluded.precovlvendafuturo, precovlvendaatual = excluded.precovlvendaatual,
 precodesc = :15, precoaum = :16, precoaltusuparcod = :17, precoalthorario = localtimestamp(0),
 precopercdespfixa = case when coalesce(preco.precopercdespfixa, 0) <> :18 then :19
   else preco.precopercdespfixa end,
 acao = 'ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO', precopercoutrasdespvenda = excluded.precopercoutrasdespvenda,
 precomarkupideal = excluded.precomarkupideal, precopercncontr = excluded.precopercncontr,
 precoanthorario = localtimestamp(0), precoantvlvenda = :20)";

const char *const LePreco = R"(select precoprocod, case when precodisp = 'S' then 'X' else '' end,
 precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum, precoperccom, precoperccomercial,
 precopercdespfixa, coalesce(precopercdespfixa, emppercdespfixa), precopercoutrasdespvenda, precomarkupideal,
 precopercncontr
 from preco join lp on lpcod = :0 and lpcod = precolpcod join emp on empparcod = lpempparcod
 where precoprocod = :1)";

// The last entry's figures; the pricing screen also keeps the IPI credit.
const char *const GravaUltimaEntrada = R"(update est set estvlnfultentr = :0, estaprovcredicms = :1,
 estvlfreteultentr = :2, estvlipiultentr = :3, estvlstultentr = :4, estvloutrosultentr = :5,
 estvloutrosdespfornultentr = :6, estcustocompra = :7, estvlcredicmsultentr = :8, estperccredicmsultentr = :9,
 estvlcredpiscofinsultentr = :10, estperccredpiscofinsultentr = :11, estvldescultentr = :12, estcustoreal = :13)";
const char *const CreditoIPI = R"(, estvlcredipiultentr = :14, estperccredipiultentr = :15)";
const char *const ChaveEst = R"( where estprocod = :16 and estempparcod = :17)";

const char *const GravaCustosFornecedor = R"(update fpe set fpefrete = :0, fpeipi = :1, fpest = :2,
 fpeoutrasdesp = :3, fpeoutrasdespforn = :4, fpefretetipovalor = :5, fpeipitipovalor = :6, fpesttipovalor = :7,
 fpeoutrasdesptipovalor = :8, fpeoutrasdespforntipovalor = :9
 where fpeforparcod = :10 and fpeprocod = :11 and fpeempparcod = :12)";

kv::Decimal dec(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

QVariant var(const kv::Decimal &v)
{
    return QVariant::fromValue(v);
}

QVariant var(const TDataSet &d, const char *campo)
{
    return var(dec(d, campo));
}

// Two figures are the same when they read the same with two decimals.
bool igual(const kv::Decimal &a, const kv::Decimal &b)
{
    return a.round(2) == b.round(2);
}

// False when the stored row already holds what the screen shows.
bool precoMudou(const TDataSet &d, const QVariantList &gravado)
{
    const auto g = [&](int i) {
        kv::Decimal v;
        kv::Decimal::fromVariant(gravado.value(i), &v);
        return v;
    };
    if (d.FieldByName(QStringLiteral("chk"))->AsString().trimmed() != gravado.value(1).toString().trimmed())
        return true;
    const std::pair<const char *, int> pares[] = {
        {"precomargideal", 2}, {"precovlvendafuturo", 3}, {"precovlvendaatual", 4}, {"precodesc", 5},
        {"precoaum", 6},       {"precoperccom", 7},       {"precoperccomercial", 8}, {"precopercdespfixa", 9},
        {"precopercoutrasdespvenda", 11}, {"precomarkupideal", 12}, {"precopercncontr", 13}};
    for (const auto &[campo, i] : pares)
        if (!igual(dec(d, campo), g(i)))
            return true;
    return false;
}

void gravaPreco(const TDataSet &d)
{
    const int livro = d.FieldByName(QStringLiteral("lpcod"))->AsInteger();
    const int produto = d.FieldByName(QStringLiteral("procod"))->AsInteger();
    const QVariantList gravado = RetornaValor(QString::fromUtf8(LePreco), QVariantList{livro, produto}).toList();
    if (gravado.value(0).toInt() != 0 && !precoMudou(d, gravado))
        return;
    const kv::Decimal fixa = dec(d, "precopercdespfixa");
    // The row follows the company's fixed expenses while it shows the same %.
    const QVariant fixaGravada = fixa == dec(d, "emppercdespfixa") ? QVariant() : var(fixa);
    const QString disp = d.FieldByName(QStringLiteral("chk"))->AsString() == QStringLiteral("X") ? QStringLiteral("S")
                                                                                                : QStringLiteral("N");
    ExecutaSQL(QString::fromUtf8(GravaPreco),
               QVariantList{livro,
                            produto,
                            disp,
                            var(d, "precoperccom"),
                            var(d, "precoperccomercial"),
                            var(d, "precomargideal"),
                            var(d, "precovlvendafuturo"),
                            var(d, "precovlvendaatual"),
                            var(dec(d, "precodesc").round(0, kv::Rounding::HalfEven)),
                            var(dec(d, "precoaum").round(0, kv::Rounding::HalfEven)),
                            CodigoUsuario,
                            var(d, "precopercoutrasdespvenda"),
                            fixaGravada,
                            var(d, "precopercncontr"),
                            var(d, "precomarkupideal"),
                            var(d, "precodesc"),
                            var(d, "precoaum"),
                            CodigoUsuario,
                            // An update writes the shown % itself, whatever the company's.
                            var(fixa),
                            var(fixa),
                            var(d, "precoantvlvenda")});
}

} // namespace gravacaoprecificacao

namespace kv {

void GravaDadosEntrada(const TDataSet &d, bool comCreditoIPI)
{
    using namespace gravacaoprecificacao;
    const int produto = d.FieldByName(QStringLiteral("procod"))->AsInteger();
    const int empresa = d.FieldByName(QStringLiteral("lpempparcod"))->AsInteger();
    const QString aproveita = d.FieldByName(QStringLiteral("estaprovcredicms"))->AsString();
    QVariantList valores{var(d, "estvlnfultentr"), aproveita, var(d, "estvlfreteultentr"), var(d, "estvlipiultentr"),
                         var(d, "estvlstultentr"), var(d, "estvloutrosultentr"), var(d, "estvloutrosdespfornultentr"),
                         var(d, "estcustocompra"), var(d, "estvlcredicmsultentr"), var(d, "estperccredicmsultentr"),
                         var(d, "estvlcredpiscofinsultentr"), var(d, "estperccredpiscofinsultentr"),
                         var(d, "estvldescultentr"), var(d, "estcustoreal")};
    QString sql = QString::fromUtf8(GravaUltimaEntrada);
    if (comCreditoIPI) {
        sql += QString::fromUtf8(CreditoIPI);
        valores << var(d, "estvlcredipiultentr") << var(d, "estperccredipiultentr");
    }
    ExecutaSQL(sql + QString::fromUtf8(ChaveEst), valores + QVariantList{produto, empresa});

    const kv::Decimal nota = dec(d, "estvlnfultentr");
    if (nota <= kv::Decimal())
        return;
    // Each supplier cost is kept as a % of the invoice value or as a value.
    const std::pair<const char *, const char *> custos[] = {
        {"estvlfreteultentr", "chkGravaPercFrete"},
        {"estvlipiultentr", "chkGravaPercIPI"},
        {"estvlstultentr", "chkGravaPercST"},
        {"estvloutrosultentr", "chkGravaPercOutrasDesp"},
        {"estvloutrosdespfornultentr", "chkGravaPercOutrasDespForn"}};
    QVariantList custosValores, tipos;
    for (const auto &[campo, marca] : custos) {
        const bool percentual = d.FieldByName(QString::fromLatin1(marca))->AsString() == QStringLiteral("S");
        custosValores << var(percentual ? dec(d, campo) / nota * kv::Decimal(100) : dec(d, campo));
        tipos << (percentual ? QStringLiteral("P") : QStringLiteral("V"));
    }
    ExecutaSQL(QString::fromUtf8(GravaCustosFornecedor),
               custosValores + tipos
                   + QVariantList{d.FieldByName(QStringLiteral("estforparcodultentr"))->AsInteger(), produto, empresa});
}

void GravaLinhaEmTransacao(TDataSet &linha, const std::function<void(const TDataSet &)> &gravaPreco,
                           bool comCreditoIPI)
{
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        gravaPreco(linha);
        GravaDadosEntrada(linha, comCreditoIPI);
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

void GravaLinhaPrecificacao(TDataSet &linha)
{
    GravaLinhaEmTransacao(linha, gravacaoprecificacao::gravaPreco, false);
}

} // namespace kv
