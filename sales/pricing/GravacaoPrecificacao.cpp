#include "sales/pricing/GravacaoPrecificacao.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QStringList>
#include <QVariantList>

#include <iterator>
#include <utility>

namespace gravacaoprecificacao {

// One statement for a new and a stored row, so that two workstations saving
// the same product and book both succeed: the second one finds the row and
// updates only what an update writes (the commercial % stays as stored).
// Each `%n` says whether the user changed that value: one he did not change
// keeps what is stored (a future price the goods entry suggested meanwhile).
const char *const GravaPreco = R"(insert into preco (precolpcod, precoprocod, precodisp, precoperccom,
 precoperccomercial, precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum, precocadusuparcod,
 precocadhorario, acao, precopercoutrasdespvenda, precopercdespfixa, precopercncontr, precomarkupideal)
values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, localtimestamp(0), 'INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO',
 :11, :12, :13, :14)
on conflict (precolpcod, precoprocod) do update set
 precodisp = case when %1 then excluded.precodisp else preco.precodisp end,
 precoperccom = case when %2 then excluded.precoperccom else preco.precoperccom end,
 precomargideal = case when %3 then excluded.precomargideal else preco.precomargideal end,
 precovlvendafuturo = case when %4 then excluded.precovlvendafuturo else preco.precovlvendafuturo end,
 precovlvendaatual = case when %5 then excluded.precovlvendaatual else preco.precovlvendaatual end,
 precodesc = case when %6 then cast(:15 as numeric) else preco.precodesc end,
 precoaum = case when %7 then cast(:16 as numeric) else preco.precoaum end,
 precoaltusuparcod = :17, precoalthorario = localtimestamp(0),
 precopercdespfixa = case when coalesce(preco.precopercdespfixa, 0) <> :18 %8 then :19
   else preco.precopercdespfixa end,
 acao = 'ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO',
 precopercoutrasdespvenda = case when %9 then excluded.precopercoutrasdespvenda
   else preco.precopercoutrasdespvenda end,
 precomarkupideal = case when %10 then excluded.precomarkupideal else preco.precomarkupideal end,
 precopercncontr = case when %11 then excluded.precopercncontr else preco.precopercncontr end,
 precoanthorario = localtimestamp(0), precoantvlvenda = :20)";

const char *const LePreco = R"(select precoprocod, case when precodisp = 'S' then 'X' else '' end,
 precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum, precoperccom, precoperccomercial,
 precopercdespfixa, coalesce(precopercdespfixa, emppercdespfixa), precopercoutrasdespvenda, precomarkupideal,
 precopercncontr, precopercdespfixa is null
 from preco join lp on lpcod = :0 and lpcod = precolpcod join emp on empparcod = lpempparcod
 where precoprocod = :1)";

// The last entry's figures a pricing screen writes, in the order of their
// statement; the price maintenance screen also keeps the IPI credit pair.
struct ColunaEntrada {
    const char *nome;
    bool texto;
};
const ColunaEntrada ColunasEntrada[] = {
    {"estvlnfultentr", false},          {"estaprovcredicms", true},
    {"estvlfreteultentr", false},       {"estvlipiultentr", false},
    {"estvlstultentr", false},          {"estvloutrosultentr", false},
    {"estvloutrosdespfornultentr", false}, {"estcustocompra", false},
    {"estvlcredicmsultentr", false},    {"estperccredicmsultentr", false},
    {"estvlcredpiscofinsultentr", false}, {"estperccredpiscofinsultentr", false},
    {"estvldescultentr", false},        {"estcustoreal", false},
    {"estvlcredipiultentr", false},     {"estperccredipiultentr", false}};
constexpr int ColunasSemCreditoIPI = 14;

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

// Whether the row's fixed expense is to be written: when it differs from the
// stored one and the user changed it, or the stored one is NULL (the row
// then keeps the company's % it showed as its own).
bool gravaDespesaFixa(const TDataSet &d, const QVariantList &gravado)
{
    kv::Decimal fixa;
    kv::Decimal::fromVariant(gravado.value(9), &fixa);
    return !igual(dec(d, "precopercdespfixa"), fixa)
           && (kv::AlteradoNaTela(d, "precopercdespfixa") || gravado.value(14).toBool());
}

// Screen fields compared with the stored row, with the place of their
// stored value in what LePreco reads (the commercial % is compared, but an
// update does not write it).
const std::pair<const char *, int> CamposPreco[] = {
    {"chk", 1},           {"precoperccom", 7},  {"precomargideal", 2},           {"precovlvendafuturo", 3},
    {"precovlvendaatual", 4}, {"precodesc", 5}, {"precoaum", 6},                 {"precoperccomercial", 8},
    {"precopercoutrasdespvenda", 11}, {"precomarkupideal", 12}, {"precopercncontr", 13}};

// False when the stored row already holds, at two decimals, every value the
// user changed.
bool precoMudou(const TDataSet &d, const QVariantList &gravado)
{
    for (const auto &[campo, i] : CamposPreco) {
        if (!kv::AlteradoNaTela(d, campo))
            continue;
        if (i == 1) {
            if (d.FieldByName(QStringLiteral("chk"))->AsString().trimmed() != gravado.value(1).toString().trimmed())
                return true;
            continue;
        }
        kv::Decimal v;
        kv::Decimal::fromVariant(gravado.value(i), &v);
        if (!igual(dec(d, campo), v))
            return true;
    }
    return gravaDespesaFixa(d, gravado);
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
    const auto alterado = [&](const char *campo) {
        return kv::AlteradoNaTela(d, campo) ? QStringLiteral("true") : QStringLiteral("false");
    };
    const QString sql = QString::fromUtf8(GravaPreco)
                            .arg(alterado("chk"), alterado("precoperccom"), alterado("precomargideal"),
                                 alterado("precovlvendafuturo"), alterado("precovlvendaatual"), alterado("precodesc"),
                                 alterado("precoaum"),
                                 kv::AlteradoNaTela(d, "precopercdespfixa")
                                     ? QString()
                                     : QStringLiteral("and preco.precopercdespfixa is null"),
                                 alterado("precopercoutrasdespvenda"))
                            .arg(alterado("precomarkupideal"), alterado("precopercncontr"));
    ExecutaSQL(sql,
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

bool AlteradoNaTela(const TDataSet &linha, const char *campo)
{
    const TField *f = linha.FieldByName(QString::fromLatin1(campo));
    const QVariant antes = f->OldValue();
    switch (f->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
        return f->AsString().trimmed() != antes.toString().trimmed();
    default:
        break;
    }
    kv::Decimal anterior;
    kv::Decimal::fromVariant(antes, &anterior);
    return f->AsDecimal() != anterior;
}

void GravaDadosEntrada(const TDataSet &d, bool comCreditoIPI, UltimasEntradasGravadas &gravadas)
{
    using namespace gravacaoprecificacao;
    const int produto = d.FieldByName(QStringLiteral("procod"))->AsInteger();
    const int empresa = d.FieldByName(QStringLiteral("lpempparcod"))->AsInteger();
    const int colunas = comCreditoIPI ? int(std::size(ColunasEntrada)) : ColunasSemCreditoIPI;
    // The list keeps each row as loaded until the next selection.
    QVariantList novos, carregados;
    bool mudou = false;
    for (int i = 0; i < colunas; ++i) {
        const TField *f = d.FieldByName(QString::fromLatin1(ColunasEntrada[i].nome));
        if (ColunasEntrada[i].texto) {
            novos << f->AsString().trimmed();
            carregados << f->OldValue().toString().trimmed();
        } else {
            kv::Decimal antes;
            kv::Decimal::fromVariant(f->OldValue(), &antes);
            novos << var(f->AsDecimal());
            carregados << var(antes);
        }
        mudou = mudou || AlteradoNaTela(d, ColunasEntrada[i].nome);
    }
    // A price-only change leaves the last entry, and the supplier's costs
    // derived from it, to whoever wrote them last (a goods entry posted
    // while the screen was open).
    if (!mudou)
        return;

    // Written only while the record still holds what the screen loaded, or
    // what this screen itself wrote there since (another book of the same
    // product and company): one statement, decided by its row count.
    const auto coluna = [&](int i, int parametro) {
        const QString nome = QString::fromLatin1(ColunasEntrada[i].nome);
        return ColunasEntrada[i].texto
                   ? QStringLiteral("coalesce(trim(%1), '') = :%2").arg(nome).arg(parametro)
                   : QStringLiteral("coalesce(%1, 0) = coalesce(cast(:%2 as numeric), 0)").arg(nome).arg(parametro);
    };
    QStringList sets, comoCarregado, comoGravado;
    QVariantList valores = novos;
    valores << produto << empresa;
    for (int i = 0; i < colunas; ++i) {
        sets << QStringLiteral("%1 = :%2").arg(QString::fromLatin1(ColunasEntrada[i].nome)).arg(i);
        comoCarregado << coluna(i, colunas + 2 + i);
    }
    valores += carregados;
    const auto chave = qMakePair(produto, empresa);
    const auto gravado = gravadas.find(chave);
    if (gravado != gravadas.end()) {
        for (int i = 0; i < colunas; ++i)
            comoGravado << coluna(i, 2 * colunas + 2 + i);
        valores += *gravado;
    }
    QString sql = QStringLiteral("update est set %1 where estprocod = :%2 and estempparcod = :%3 and ((%4)")
                      .arg(sets.join(QStringLiteral(", ")))
                      .arg(colunas)
                      .arg(colunas + 1)
                      .arg(comoCarregado.join(QStringLiteral(" and ")));
    if (!comoGravado.isEmpty())
        sql += QStringLiteral(" or (%1)").arg(comoGravado.join(QStringLiteral(" and ")));
    sql += QStringLiteral(") returning estprocod");
    if (kv::GravaRetornando(QStringLiteral("a última entrada do produto"), sql, valores).toInt() != produto)
        throw Exception(QStringLiteral("Os custos da última entrada do produto %1 mudaram na empresa %2 depois da "
                                       "seleção (outra estação os gravou); nada desta linha foi gravado. Selecione "
                                       "de novo e refaça a alteração.")
                            .arg(produto)
                            .arg(empresa));
    gravadas.insert(chave, novos);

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
                           bool comCreditoIPI, UltimasEntradasGravadas &gravadas)
{
    static const char dono = 0;
    // What this screen wrote counts only once it is committed: a row rolled
    // back leaves the record of earlier writes as it was.
    UltimasEntradasGravadas escritas = gravadas;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        gravaPreco(linha);
        GravaDadosEntrada(linha, comCreditoIPI, escritas);
        TControleTransacao::ConfirmarTransacao(&dono);
        gravadas = std::move(escritas);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

void GravaLinhaPrecificacao(TDataSet &linha, UltimasEntradasGravadas &gravadas)
{
    GravaLinhaEmTransacao(linha, gravacaoprecificacao::gravaPreco, false, gravadas);
}

} // namespace kv
