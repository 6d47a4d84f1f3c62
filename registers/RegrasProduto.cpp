/*
 * Runs the product rules that look across the whole product table: unique descriptions, codes and
 * references, the uses that block a deletion, barcode filling and the locks a save takes. It also
 * reads the company settings the product register follows. Each function is one or a few SQL
 * statements run through RetornaValor, ExisteRegistro or ExecutaSQL, with no state kept between
 * calls. Checks return nothing and raise an Exception with a message meant for the user. The two
 * locks only hold inside the caller's transaction, so a save takes them before it runs the checks.
 */
#include "registers/RegrasProduto.h"

#include "core/Documentos.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TPoliticaCusto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace kv {

// The product's own code is left out of both queries, so saving a product again does not clash
// with itself. Both sides are trimmed: "CAFE " typed for product 10 against "CAFE" stored on
// product 7 returns 7, and the message names 7. When no row matches, the value reads as 0, so the
// check passes. A new row with code 0 is compared against every product.
void ValidaDescricoesProduto(int procod, const QString &descricao, const QString &reduzida)
{
    const int usado = RetornaValor(QStringLiteral("select procod from pro where trim(prodes) = :0 and procod <> :1"),
                                   QVariantList{descricao.trimmed(), procod})
                          .toInt();
    // The full description is checked first, so when both descriptions clash only that one is
    // reported.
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

// The message names the product that holds the code and tells the user that an empty code lets the
// system fill it in.
QString MensagemCodigoProdutoUsado(const QString &descricao)
{
    return QStringLiteral("Este Código de produto já está sendo utilizado: '") + descricao +
           QStringLiteral("'\r\nCaso seja necessário este código pode ser deixado em branco para que o sistema "
                          "preencha automaticamente.");
}

// One query brings both columns. When the code is free, the list is empty, value(0) reads as 0 and
// nothing is raised.
void ValidaCodigoProdutoLivre(int procod)
{
    const QVariantList achado =
        RetornaValor(QStringLiteral("select procod,prodes from pro where procod = :0"), procod).toList();
    if (achado.value(0).toInt() > 0)
        throw Exception(MensagemCodigoProdutoUsado(achado.value(1).toString()));
}

void ValidaReferenciaUnica(int procod, const QString &referencia)
{
    // An empty reference returns before any query runs, so leaving the reference blank never
    // clashes.
    if (referencia.isEmpty())
        return;
    const QString permite =
        RetornaValor(QStringLiteral("select confpermitirrefduplicada from conf where confempparcod=:0"), CodigoEmpresa)
            .toString();
    // Only "S" allows repeats. Any other value, or no settings row at all, falls through to the
    // uniqueness check.
    if (permite == QLatin1String("S"))
        return;
    const QVariantList achado =
        RetornaValor(QStringLiteral("select procod,prodes from pro where procod <> :0 and proref = :1"),
                     QVariantList{procod, referencia})
            .toList();
    // The first product found with the same reference is named in the message by its code and
    // description.
    if (achado.value(0).toInt() <= 0)
        return;
    throw Exception(QStringLiteral("A Referência: ") + referencia +
                    QStringLiteral(" já está sendo utilizada no produto: ") + achado.value(0).toString() +
                    QStringLiteral(" - ") + achado.value(1).toString());
}

// The places are asked in table order, and the first one holding the product raises the refusal.
// "limit 1" stops each query at its first row.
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

void RecusaExclusaoEmbalagemUsada(int uvecod)
{
    // What may point at a packaging is the database's list of references,
    // which refuses the deletion at commit anyway; asked here, the packaging
    // stays in the list and the user learns why before saving. Orders and
    // invoices come first in that list, as the register always named them.
    if (uvecod <= 0)
        return;
    const QString uso =
        RetornaValor(QStringLiteral("select f_referencia_uso('uve', cast(:0 as integer))"), uvecod).toString();
    // An empty answer means no reference to the packaging was found.
    if (!uso.isEmpty())
        throw Exception(QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"") + uso +
                        QStringLiteral("\"!"));
}

// A single update fills every packaging whose barcode is null or empty. Its base is the product
// code and the packaging code, each left-padded with zeros to five digits: product 12 with
// packaging 3 gives "0001200003", which f_gerar_codbar turns into an EAN-13 code. Packagings that
// already have a barcode are left as they are.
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
    // The lock is scoped to the transaction, so it is released at commit or rollback. Every
    // product save hashes the same fixed text and so waits on the same lock. Called outside a
    // transaction, the lock would end with this statement.
    ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('kelvora.pro'))"));
}

Decimal CustoRealUltimaEntrada(const TDataSet *est, bool aproveitaCredPisCofins)
{
    // Each value is read as a decimal from the stock row's last-entry column of that name.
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
    // The ICMS credit follows the row's own flag ("S"). The PIS/COFINS credit follows the caller,
    // who reads it from the company.
    politica.SetAproveitaCredICMS(est->FieldByName(QStringLiteral("estaprovcredicms"))->AsString() ==
                                  QLatin1String("S"));
    politica.SetAproveitaCredPisCofins(aproveitaCredPisCofins);
    return politica.CustoContabil();
}

// With no settings row, both values come back at their defaults: barcodes may not repeat and the
// reference rule is 0. A rule text that is not a number also reads as 0.
ConfCadastroProduto LeConfCadastroProduto(int empresa)
{
    const QVariantList conf =
        RetornaValor(QStringLiteral("select conf_permite_dupli_codbarras, conf_nfe_cof_ref_prod from conf where "
                                    "confempparcod = :0"),
                     empresa)
            .toList();
    ConfCadastroProduto c;
    c.permiteDupliCodBarras = conf.value(0).toString() == QLatin1String("S");
    c.referenciaProduto = conf.value(1).toString().trimmed().toInt();
    return c;
}

// Only "S" counts. A missing company or an empty value means no credit.
bool EmpresaAproveitaCredPisCofins(int empresa)
{
    return RetornaValor(QStringLiteral("select empaprovcredpiscofins from emp where empparcod = :0"), empresa)
               .toString()
           == QLatin1String("S");
}

// The raw value is returned unconverted. It is null when the company or its tax regime is missing,
// and the caller decides what that means.
QVariant AproveitaCredICMSEmpresa(int empresa)
{
    return RetornaValor(QStringLiteral("select regtribaprovcredicms from regtrib join emp on regtribcod = "
                                       "empregtribcod where empparcod =:0"),
                        empresa);
}

QString NomeFornecedorProduto(int fornecedor)
{
    return RetornaValor(QStringLiteral("Select pardes from par where  parcod= :0"), fornecedor).toString();
}

bool ProdutoComEstoque(int empresa, int procod)
{
    return ExisteRegistro(QStringLiteral("select estprocod from est where estqtde > 0 and estempparcod =:0 and "
                                         "estprocod = :1"),
                          QVariantList{empresa, procod});
}

int NovoCodigoProduto(int empresa)
{
    // nextval uses up the number even if the product is never saved, so codes can skip.
    int codigo = RetornaValor(QStringLiteral("select nextval ('seq_pro')")).toInt();
    // Only "S" adds the check digit through CodigoComDV. Without a settings row, the bare sequence
    // value is used.
    if (RetornaValor(QStringLiteral("select conf_usa_dv_kor from conf where confempparcod =:0 "), empresa).toString()
        == QLatin1String("S"))
        codigo = CodigoComDV(codigo);
    return codigo;
}

QString DiretorioInstalacaoProduto(int empresa)
{
    return RetornaValor(QStringLiteral("select confdirinst from conf where confempparcod =:0"), empresa).toString();
}

// Only the packaging code is padded, so product 123 with packaging 45 gives "12300045".
QString NomeFotoProduto(int procod, int embalagem)
{
    return RetornaValor(QStringLiteral("select cast(cast(:0 as text)||lpad(cast(:1 as text),5,'0') as varchar)"),
                        QVariantList{procod, embalagem})
        .toString();
}

bool ReferenciaUsadaNoFornecedor(int fornecedor, const QString &referencia)
{
    // The product's reference is matched only among products linked to that supplier through fpe.
    return ExisteRegistro(QStringLiteral("Select proref from pro join fpe on fpeforparcod = :0 and fpeprocod = procod "
                                         "and proref = :1"),
                          QVariantList{fornecedor, referencia});
}

QVariantList EmbalagemComCodigoBarras(const QString &codbar, int procod, int uvecod)
{
    // The row itself is left out by its key, so renaming a packaging does not
    // find it under its stored name.
    return RetornaValor(QStringLiteral("select procod,prodes,uvedes from pro join uve on procod = uveprocod "
                                       "where uvecodbar = :0 and not (uveprocod = :1 and uvecod = :2) "
                                       "order by uveprocod = :3, uveprocod, uvecod limit 1"),
                        QVariantList{codbar, procod, uvecod, procod})
        .toList();
}

void CompletaDescricoesReduzidas()
{
    // Only a null reduced description is filled. An empty one is left as it is.
    ExecutaSQL(QStringLiteral("update pro set prodesreduzida = substr(prodes,1,17) where prodesreduzida is null;"));
}

QVariant NovoCodigoEmbalagem()
{
    // The value is returned as it comes from the sequence. Like any nextval call, it uses up the
    // number.
    return RetornaValor(QStringLiteral("select nextval('uve_uvecod_seq') "));
}

void TravaProduto(int procod)
{
    // The row lock lasts only while a transaction is open. The result is discarded; the call is
    // made only for the lock.
    RetornaValor(QStringLiteral("select procod from pro where procod = :0 for update"), procod);
}

QList<int> OutrasEmpresas(int empresa)
{
    // The query opens positioned on its first row, and the loop reads column 0 until Eof.
    auto empresas =
        AbreConsulta(QStringLiteral("select empparcod from emp where empparcod <> :0 order by empparcod"), empresa);
    QList<int> codigos;
    for (; !empresas->Eof(); empresas->Next())
        codigos << empresas->Fields()[0]->AsInteger();
    return codigos;
}

bool GeraCodigoBarrasAutomatico(int empresa)
{
    return RetornaValor(QStringLiteral("select confgerarcodbarauto from conf where confempparcod = :0"), empresa)
               .toString()
           == QLatin1String("S");
}

void ExcluiCodigosBarrasProduto(int procod)
{
    // Every barcode row of the product is removed at once, whatever its packaging.
    ExecutaSQL(QStringLiteral("delete from cb where cbprocod =:0"), procod);
}

bool ContagemEstoqueAberta(int empresa)
{
    // Only a count with status "AB" in that company counts. "limit 1" ends the query at the first
    // one found.
    return ExisteRegistro(QStringLiteral("select inv_id from inventario where inv_sta='AB' and inv_empparcod =:0  "
                                         "limit 1"),
                          empresa);
}

} // namespace kv
