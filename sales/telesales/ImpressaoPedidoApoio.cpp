/*
 * Builds the company's header lines and the list of names and values passed to the order print.
 * The two lists are filled in parallel from one fixed table, so the name and value at the same
 * index belong together.
 */
#include "sales/telesales/ImpressaoPedidoApoio.h"

#include "core/CabecalhoEmpresa.h"
#include "core/Documentos.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"

#include <QVariantList>

namespace kv {

QStringList CabecalhoEmpresaApoio(int empresa)
{
    // One row of the company joined to its municipality; a missing row gives an empty list, and
    // each t(i) then yields an empty string.
    const QVariantList d =
        RetornaValor(QStringLiteral("select pardes,parcnpjcpf,parierg,parrua,parbai,mundes,munufsigla,parcep,parfone,"
                                    "parfax from par join mun on parcod=:0 and parmuncod=muncod"),
                     empresa)
            .toList();
    const auto t = [&d](int i) { return d.value(i).toString().trimmed(); };
    return {t(0), QStringLiteral("CNPJ:") + FormataCNPJCPF(t(1)) + QStringLiteral("  Inscr.Est.:") + t(2),
            t(3) + QStringLiteral(", ") + t(4) + QStringLiteral(", ") + t(5) + QLatin1Char('-') + t(6),
            t(7) + QStringLiteral(" Fone: ") + t(8) + QStringLiteral(", Fax: ") + t(9)};
}

void ParametrosImpressaoApoio(const TextosImpressaoApoio &t, const QDateTime &agora, QStringList &nomes,
                              QStringList &valores)
{
    const QStringList empresa = CabecalhoEmpresaApoio(CodigoEmpresa);
    const QString operacao =
        QString::number(t.operacao) + QLatin1Char('-')
        + RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod=:0"), t.operacao).toString().trimmed();
    // The order of this table is the order of the report's parameters; moving an entry moves its
    // position in both lists.
    const std::pair<const char *, QString> lista[] = {
        {"Data", DataComCidade(agora, false)},
        {"Vendedor", t.vendedor},
        {"FormaPag", t.formaPag},
        {"TipoCob", t.tipoCob},
        {"Empresa1", empresa.value(0)},
        {"Empresa2", empresa.value(1)},
        {"Empresa3", empresa.value(2)},
        {"Empresa4", empresa.value(3)},
        {"municipio", t.municipio},
        {"UF", t.uf},
        {"municipioent", t.municipioEnt},
        {"UFent", t.ufEnt},
        {"RefEnt", t.refEnt},
        {"municipiocob", t.municipioCob},
        {"UFcob", t.ufCob},
        {"RefCob", t.refCob},
        {"Operacao", operacao},
        {"ObsCli", t.obsCli},
        {"ObsPed", t.obsPed},
        {"ObsPedCom", t.obsPedCom},
        {"ObsPedMap", t.obsPedMap},
        {"ObsCob", t.obsCob},
        {"RamoAtividade", t.ramoAtividade},
        {"Beneficio", t.beneficio},
    };
    // Both lists are cleared first, so they hold only these entries.
    nomes.clear();
    valores.clear();
    for (const auto &[nome, valor] : lista) {
        nomes << QString::fromLatin1(nome);
        valores << valor;
    }
}

}  // namespace kv
