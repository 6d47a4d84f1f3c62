/*
 * Loads a report file and fills it before printing, in this order: the current company's header
 * parameters, then the caller's name and value pairs, then the datasets.
 */
#include "core/ArquivoRave.h"

#include "core/CabecalhoEmpresa.h"
#include "core/ConexoesRelatorio.h"
#include "core/Documentos.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/report/RelatorioArquivo.h"

namespace kv {

std::unique_ptr<RelatorioArquivo> PreparaArquivoRave(const QString &caminho, const QStringList &nomes,
                                                     const QStringList &valores, const ConexoesRave &conexoes)
{
    auto projeto = RelatorioArquivo::Carrega(caminho);
    projeto->DefineParametro(QStringLiteral("Data"), DataComCidade(DataHoraServidor(), true));
    // One row of the company joined to its municipality; the fields below are read by index in
    // select order, so reordering this column list changes every parameter.
    const QVariantList empresa =
        RetornaValor(
            QStringLiteral(
                "select pardes,parbai,parrua,parfone,parcnpjcpf,parierg,mundes,munufsigla from par join emp on "
                "empparcod = parcod and parcod =:0 join mun on muncod = parmuncod"),
            CodigoEmpresa)
            .toList();
    // An index past the row gives an empty string, so a missing company leaves the parameters
    // blank instead of failing.
    const auto e = [&empresa](int i) { return empresa.value(i).toString(); };
    projeto->DefineParametro(QStringLiteral("EmpDes"), e(0));
    projeto->DefineParametro(QStringLiteral("EmpEndereco"),
                             e(2) + QStringLiteral(" - ") + e(1) + QStringLiteral(" - ") + e(6) + u'/' + e(7));
    projeto->DefineParametro(QStringLiteral("EmpFone"), e(3));
    projeto->DefineParametro(QStringLiteral("EmpCNPJ"), FormataCNPJCPF(e(4)));
    projeto->DefineParametro(QStringLiteral("EmpIE"), e(5));
    for (qsizetype i = 0; i < nomes.size(); ++i)
        projeto->DefineParametro(nomes[i], valores.value(i));
    for (const auto &[nome, dados] : conexoes)
        projeto->DefineConexao(nome, dados);
    // This runs after the caller's connections, so a lent dataset only fills the names that are
    // still unset.
    for (const QString &nome : projeto->Conexoes())
        if (!projeto->TemConexao(nome))
            projeto->DefineConexao(nome, ConexaoRelatorio(nome));
    return projeto;
}

} // namespace kv
