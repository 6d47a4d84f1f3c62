#include "registers/RegrasProduto.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"

#include <QVariantList>

namespace kv {

void ValidaDescricoesProduto(int procod, const QString &descricao, const QString &reduzida)
{
    const int usado = RetornaValor(QStringLiteral("select procod from pro where trim(prodes) = :0 and procod <> :1"),
                                   QVariantList{descricao.trimmed(), procod})
                          .toInt();
    if (usado > 0)
        throw Exception(QStringLiteral("A Descrição: '") + descricao +
                        QStringLiteral("' já está sendo utilizada no produto: ") + QString::number(usado));
    const int usadoReduzida =
        RetornaValor(QStringLiteral("select procod from pro where trim(prodesreduzida) = :0 and procod <> :1"),
                     QVariantList{reduzida.trimmed(), procod})
            .toInt();
    if (usadoReduzida > 0)
        throw Exception(QStringLiteral("A Descrição Reduzida: '") + reduzida +
                        QStringLiteral("' já está sendo utilizada no produto: ") + QString::number(usadoReduzida));
}

QString MensagemCodigoProdutoUsado(const QString &descricao)
{
    return QStringLiteral("Este Código de produto já está sendo utilizado: '") + descricao +
           QStringLiteral("'\r\nCaso seja necessário este código pode ser deixado em branco para que o sistema "
                          "preencha automaticamente.");
}

void ValidaCodigoProdutoLivre(int procod)
{
    const QVariantList achado =
        RetornaValor(QStringLiteral("select procod,prodes from pro where procod = :0"), procod).toList();
    if (achado.value(0).toInt() > 0)
        throw Exception(MensagemCodigoProdutoUsado(achado.value(1).toString()));
}

void ValidaReferenciaUnica(int procod, const QString &referencia)
{
    if (referencia.isEmpty())
        return;
    const QString permite =
        RetornaValor(QStringLiteral("select confpermitirrefduplicada from conf where confempparcod=:0"), CodigoEmpresa)
            .toString();
    if (permite == QLatin1String("S"))
        return;
    const QVariantList achado =
        RetornaValor(QStringLiteral("select procod,prodes from pro where procod <> :0 and proref = :1"),
                     QVariantList{procod, referencia})
            .toList();
    if (achado.value(0).toInt() <= 0)
        return;
    throw Exception(QStringLiteral("A Referência: ") + referencia +
                    QStringLiteral(" já está sendo utilizada no produto: ") + achado.value(0).toString() +
                    QStringLiteral(" - ") + achado.value(1).toString());
}

void RecusaExclusaoProdutoUsado(int procod)
{
    const struct {
        const char *sql, *onde;
    } usos[] = {
        {"select pciprocod from pci where pciprocod= :0 limit 1", "Pedidos"},
        {"select nfiprocod from nfi where nfiprocod= :0 limit 1", "Notas Fiscais"},
        {"select pviprocod from pvi where pviprocod= :0 limit 1", "Pedidos"},
    };
    for (const auto &u : usos)
        if (ExisteRegistro(QString::fromLatin1(u.sql), procod))
            throw Exception(QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em ") +
                            QLatin1String(u.onde) + QLatin1Char('!'));
}

void RecusaExclusaoEmbalagemUsada(int procod, int uvecod)
{
    const QVariantList chave{procod, uvecod};
    if (ExisteRegistro(QStringLiteral("select pvipvcod from pvi where pviprocod=:1 and pviuvecod=:2 limit 1"), chave))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Pedidos de Venda\"!"));
    if (ExisteRegistro(QStringLiteral("select nfinfcod from nfi where nfiprocod=:1 and nfiuvecod=:2 limit 1"), chave))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Notas Fiscais\"!"));
}

void PreencheCodigosBarrasVazios()
{
    ExecutaSQL(QStringLiteral(
        "update uve set uvecodbar = codbar from (      select procod as a_procod,uvecod as a_uvecod,"
        "f_gerar_codbar(lpad(cast(procod as text),5,'0')||lpad(cast(uvecod as text),5,'0'),'EAN13') as codbar      "
        "from pro join uve on procod=uveprocod ) as u    where (uvecodbar is null or uvecodbar='')       and "
        "uveprocod=a_procod and uvecod=a_uvecod "));
}

void TravaGravacaoProdutos()
{
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('kelvora.pro'))"));
}

Decimal CustoRealUltimaEntrada(const TDataSet *est, bool aproveitaCredPisCofins)
{
    auto valor = [est](const char *campo) { return est->FieldByName(QString::fromLatin1(campo))->AsDecimal(); };
    TPoliticaCusto politica(0, 0);
    politica.VlCompra = valor("estvlnfultentr");
    politica.VlIPI = valor("estvlipiultentr");
    politica.VlFrete = valor("estvlfreteultentr");
    politica.VlOutrasDesp = valor("estvloutrosultentr");
    politica.VlOutrasDespForn = valor("estvloutrosdespfornultentr");
    politica.VlDesc = valor("estvldescultentr");
    politica.VlST = valor("estvlstultentr");
    politica.SetVlCredICMS(valor("estvlcredicmsultentr"));
    politica.SetVlCredPisCofins(valor("estvlcredpiscofinsultentr"));
    politica.SetAproveitaCredICMS(est->FieldByName(QStringLiteral("estaprovcredicms"))->AsString() ==
                                  QLatin1String("S"));
    politica.SetAproveitaCredPisCofins(aproveitaCredPisCofins);
    return politica.CustoContabil();
}

} // namespace kv
