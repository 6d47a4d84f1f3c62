/*
 * Builds the filter and price-condition pieces of the pricing selections from the panel's
 * controls. Each piece is a TrechoSql whose text carries positional marks and whose list carries
 * their values in the same order. Pieces are joined with << so text and values stay aligned, and
 * Aplica finally moves both into a query. Fixed captions become statement text through small
 * tables in condicoespreco. A caption missing from a table yields an empty text, and the condition
 * that needs it is dropped.
 */
#include "sales/pricing/CondicoesPreco.h"

#include "core/TFrameValorMinMax.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"

#include <QStringList>

#include <utility>

namespace condicoespreco {

using Tabela = std::initializer_list<std::pair<const char *, const char *>>;

// The statement text a fixed choice of the panel stands for; empty for any
// other text.
QString traduz(const Tabela &tabela, const QString &escolha)
{
    // Compares the caption exactly, decoded as UTF-8 so accented captions such as "Preço Atual"
    // match the control's text.
    for (const auto &[rotulo, texto] : tabela)
        if (QString::fromUtf8(rotulo) == escolha)
            return QString::fromLatin1(texto);
    return {};
}

QString operador(const QString &texto)
{
    // Each operator carries its own spaces so it can be placed directly between two measures.
    return traduz({{"Igual", " = "},
                   {"Diferente", " <> "},
                   {"Maior que:", " > "},
                   {"Menor que:", " < "},
                   {"Maior ou igual a:", " >= "},
                   {"Menor ou igual a:", " <= "}},
                  texto);
}

QString texto(const TEdit *e)
{
    // Trimmed, so a field holding only spaces counts as empty.
    return e->Text().trimmed();
}

} // namespace condicoespreco

namespace kv {

namespace cp = condicoespreco;

void TrechoSql::Aplica(TQuery &q) const
{
    // The query is closed before its text changes. Values are bound by index up to the shorter of
    // the two lists, so a count mismatch raises nothing here.
    q.Close();
    q.SQL.SetText(texto);
    for (int i = 0; i < valores.size() && i < q.Params.Count(); ++i)
        q.Params[i].SetValue(valores[i]);
}

QString ListaInteiros(const QList<qlonglong> &codigos)
{
    QStringList partes;
    for (qlonglong c : codigos)
        partes << QString::number(c);
    // Codes 1, 2, 3 give "{1,2,3}"; an empty list gives "{}".
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString MedidaPreco(const QString &rotulo)
{
    const QString coluna = cp::traduz({{"Preço Atual", "precovlvendaatual"},
                                       {"Preço Futuro", "precovlvendafuturo"},
                                       {"Preço Ideal", "filtro_vlvendaIdeal"},
                                       {"Margem Atual", "filtro_margatual"},
                                       {"Margem Futura", "filtro_margfuturo"},
                                       {"Margem Ideal", "precomargideal"}},
                                      rotulo);
    if (coluna.isEmpty())
        return {};
    // A null becomes 0, so a row without the value is compared as zero instead of falling out of
    // every comparison. "Margem Atual" gives " case when filtro_margatual is null then 0 else
    // filtro_margatual end ".
    return QStringLiteral(" case when ") + coluna + QStringLiteral(" is null then 0 else ") + coluna
           + QStringLiteral(" end ");
}

TrechoSql FiltroEmpresas(const TFrameFormPrecoFiltros &f, const QString &coluna)
{
    TrechoSql t;
    // The check is on the code edit, but the list comes from CodigosDoCampo over both the code and
    // the description texts and travels as one array text for the single :emp mark.
    if (!cp::texto(f.EditEmpCod).isEmpty())
        t.com(QStringLiteral(" and ") + coluna + QStringLiteral(" = any(cast(:emp as integer[]))"),
              ListaInteiros(CodigosDoCampo(f.EditEmpCod->Text(), f.EditEmpDes->Text())));
    return t;
}

TrechoSql FiltrosProduto(const TFrameFormPrecoFiltros &f, const QString &colunaFornecedor,
                         const QString &apenasMarcados)
{
    TrechoSql t;
    // Skips an empty edit. Any other text takes one mark, with -1 when it is not a whole number.
    const auto codigo = [&](const TEdit *e, const QString &sql) {
        if (cp::texto(e).isEmpty())
            return;
        bool ok = false;
        const qlonglong n = cp::texto(e).toLongLong(&ok);
        // A code that is not a number matches nothing, as it would as text.
        t.com(sql, ok ? n : qlonglong(-1));
    };
    // Products go first, passed like the companies as one array text.
    if (!cp::texto(f.EditProCod).isEmpty())
        t.com(QStringLiteral(" and procod = any(cast(:pro as integer[]))"),
              ListaInteiros(CodigosDoCampo(f.EditProCod->Text(), f.EditProDes->Text())));
    codigo(f.EditFamCod, QStringLiteral(" and profamcod = :fam"));
    codigo(f.EditScatCod, QStringLiteral(" and proscatcod = :scat"));
    codigo(f.EditCatCod, QStringLiteral(" and procatcod = :cat"));
    codigo(f.EditSecpCod, QStringLiteral(" and prosecpcod = :secp"));
    codigo(f.EditDepCod, QStringLiteral(" and prodeppcod = :depp"));
    codigo(f.EditMarcaCod, QStringLiteral(" and promarcascod = :marca"));
    codigo(f.EditAppCod, QStringLiteral(" and estappcod = :app"));
    codigo(f.EditForn, QStringLiteral(" and ") + colunaFornecedor + QStringLiteral(" = :forn"));
    // Plain text with no values, so an empty `apenasMarcados` adds nothing and shifts no mark.
    t << apenasMarcados;
    // The bracket opened in the first piece is closed in the second, so both pieces are always
    // added together, each with its own date.
    if (!f.CBQ->Checked() && f.cbProd->Text() == QStringLiteral("Dt. Emissão Últ. entrada")) {
        t.com(QStringLiteral(" and (cast(estdtultentr as date) between :dtiprod"), f.DTI_Prod->Date());
        t.com(QStringLiteral(" and :dtfprod)"), f.DTF_Prod->Date());
    }
    // The companies are appended last, compared on estempparcod.
    t << FiltroEmpresas(f, QStringLiteral("estempparcod"));
    return t;
}

TrechoSql RestricaoClientes(const TFrameFormPrecoFiltros &f)
{
    bool okRca = false, okGrupo = false;
    // Empty or non-numeric text leaves the flag false; that mark is then neither written into the
    // join nor given a value.
    const qlonglong rca = cp::texto(f.EditRCACod).toLongLong(&okRca);
    const qlonglong grupo = cp::texto(f.EditGrupoCliCod).toLongLong(&okGrupo);
    TrechoSql t;
    t << JuncaoLivrosDosClientes(okRca ? QStringLiteral(":rca") : QString(),
                                 okGrupo ? QStringLiteral(":grupo") : QString());
    // The group comes first in the join; the representative is named twice.
    if (okGrupo)
        t.valores << grupo;
    if (okRca)
        t.valores << rca << rca;
    return t;
}

TrechoSql CondicoesPreco(const TFrameFormPrecoFiltros &f)
{
    TrechoSql t;
    // A price never changed falls back to its creation time, so it still falls inside or outside
    // the period.
    if (!f.checkUltAltPreco->Checked() && f.cbAlteracaoPreco->Text() == QStringLiteral("Dt. Última alteração Prec.")) {
        t.com(QStringLiteral(" and (cast((case when precoalthorario is null then precocadhorario else "
                             "precoalthorario end) as date) between :dtipreco"),
              f.DTI_Preco->Date());
        t.com(QStringLiteral(" and :dtfpreco)"), f.DTF_Preco->Date());
    }
    // The range is rebuilt from the numbers read, never from the typed text.
    t << f.FrameValorMinMax1->CondicaoSQL(MedidaPreco(f.cbPrecoCampo->Text()), 0);
    // The comparison is added only when both captions and the operator translate. "Preço Atual",
    // "Maior que:" and "Margem Ideal" compare the two null-safe columns with " > ".
    const QString a = MedidaPreco(f.cbCPA->Text());
    const QString b = MedidaPreco(f.cbCPB->Text());
    const QString op = cp::operador(f.cbCPOperador->Text());
    if (!a.isEmpty() && !b.isEmpty() && !op.isEmpty())
        t << QStringLiteral(" and ") + a + op + b;
    return t;
}

} // namespace kv
