/*
 * Reads one row of opnf into a TipoOpnf or a fixed-width TRegistroOperacao, and turns a type-code
 * ordinal into its two-letter code. Both loaders run the same 19-column select from
 * kColunasOperacao. CriaTipoOpnf binds the code as a parameter, while CarregaRegistroOperacao
 * appends it as a number. Each passes the row's value list to operacaoDaLinha, and the record
 * loader then cuts each text to its field's width. TipoOpnfParaTexto pairs a fixed code list with
 * keys 0 to 25 through Decodificar.
 */
#include "core/TipoOpnf.h"

#include "core/Decodificadores.h"
#include "core/SqlHelpers.h"

#include <QStringList>
#include <QVariantList>

namespace tipoopnf {

// The 19 columns both loaders read, in this order.
const QString kColunasOperacao = QStringLiteral(
    "Select opnfsta,opnftopnfcod,opnfcpr,opnf_conta_id,opnfgt,opnfgtcode,       opnfgtcodi,opnfcfop,opnfcfopcode,"
    "opnfcfopcodi,opnfcfopcodincontricms,       opnfesp,opnfcv,opnftrat,opnfcped,opnfpiscofins,opnf_cc_id,opnfnat  "
    "      ,opnftipoemissaonf from opnf where opnfcod ");

// Each index is the column's position in kColunasOperacao, so reordering that select means
// renumbering here. QList::value gives a default QVariant past the end, so an empty list (a code
// without a row) yields empty texts, false flags and zeros.
TipoOpnf operacaoDaLinha(int codigo, const QVariantList &linha)
{
    const auto texto = [&](int i) { return linha.value(i).toString().trimmed(); };
    // Only an exact "S" after trimming sets a flag, so "s", "N" or an empty column all give false.
    const auto sim = [&](int i) { return texto(i) == QLatin1String("S"); };
    const auto inteiro = [&](int i) { return linha.value(i).toInt(); };
    TipoOpnf op;
    op.Codigo = codigo;
    op.Status = texto(0);
    op.TipoOperacao = texto(1);
    op.GeraConta = sim(2);
    op.Conta = inteiro(3);
    op.UsaGT = sim(4);
    op.GTEstadual = inteiro(5);
    op.GTInterestadual = inteiro(6);
    op.UsaCFOP = sim(7);
    op.CFOPEstadual = inteiro(8);
    op.CFOPInterestadual = inteiro(9);
    op.CFOPInterestadualNaoContribuinte = inteiro(10);
    op.Especie = texto(11);
    op.CalculaCusto = sim(12);
    op.Rateio = texto(13);
    op.ConsistePedido = sim(14);
    op.UsaPisCofins = sim(15);
    op.CentroCusto = inteiro(16);
    op.Natureza = texto(17);
    op.TipoEmissao = texto(18);
    return op;
}

} // namespace tipoopnf

std::unique_ptr<TipoOpnf> TipoOpnf::CriaTipoOpnf(int codigo)
{
    // The 19-column result is read as a list of column values; an empty list leaves every field at
    // its default.
    const QVariantList linha = RetornaValor(tipoopnf::kColunasOperacao + QStringLiteral("=:0"), codigo).toList();
    return std::make_unique<TipoOpnf>(tipoopnf::operacaoDaLinha(codigo, linha));
}

void CarregaRegistroOperacao(int codigo, TRegistroOperacao &registro)
{
    // This loader writes the code into the statement; it is an integer.
    const QString sql = tipoopnf::kColunasOperacao + QStringLiteral("= ") + QString::number(codigo);
    // The row goes through the same mapping as CriaTipoOpnf, so both loaders always agree on
    // trimming and flags.
    const TipoOpnf op = tipoopnf::operacaoDaLinha(codigo, RetornaValor(sql).toList());
    // left() keeps a shorter text whole and cuts a longer one: Status "GC" fits its width of 2,
    // while TipoEmissao keeps only its first character.
    registro.Status = op.Status.left(TRegistroOperacao::LarguraStatus);
    registro.TipoOperacao = op.TipoOperacao.left(TRegistroOperacao::LarguraTipo);
    registro.Especie = op.Especie.left(TRegistroOperacao::LarguraEspecie);
    registro.Rateio = op.Rateio.left(TRegistroOperacao::LarguraRateio);
    registro.Natureza = op.Natureza.left(TRegistroOperacao::LarguraNatureza);
    registro.TipoEmissao = op.TipoEmissao.left(TRegistroOperacao::LarguraTipoEmissao);
    registro.GeraConta = op.GeraConta;
    registro.UsaGT = op.UsaGT;
    registro.UsaCFOP = op.UsaCFOP;
    registro.ConsistePedido = op.ConsistePedido;
    registro.CalculaCusto = op.CalculaCusto;
    registro.UsaPisCofins = op.UsaPisCofins;
    // Codigo comes from the argument rather than the row, so the record carries the requested code
    // whether or not a row was found.
    registro.Codigo = op.Codigo;
    registro.Conta = op.Conta;
    registro.CentroCusto = op.CentroCusto;
    registro.GTEstadual = op.GTEstadual;
    registro.GTInterestadual = op.GTInterestadual;
    registro.CFOPEstadual = op.CFOPEstadual;
    registro.CFOPInterestadual = op.CFOPInterestadual;
    registro.CFOPInterestadualNaoContribuinte = op.CFOPInterestadualNaoContribuinte;
}

QString TipoOpnfParaTexto(quint8 ordinal)
{
    // The position of each code is its ordinal: "BO" is 0, "AJ" 4 and "IC" 25; inserting a code in
    // the middle shifts every later ordinal.
    static const QStringList codigos = {
        QStringLiteral("BO"), QStringLiteral("MP"), QStringLiteral("SE"), QStringLiteral("SR"), QStringLiteral("AJ"),
        QStringLiteral("CI"), QStringLiteral("DC"), QStringLiteral("DF"), QStringLiteral("DO"), QStringLiteral("AI"),
        QStringLiteral("CF"), QStringLiteral("VE"), QStringLiteral("CO"), QStringLiteral("VI"), QStringLiteral("BE"),
        QStringLiteral("TR"), QStringLiteral("VV"), QStringLiteral("EP"), QStringLiteral("DB"), QStringLiteral("CT"),
        QStringLiteral("TF"), QStringLiteral("ST"), QStringLiteral("AV"), QStringLiteral("EF"), QStringLiteral("IM"),
        QStringLiteral("IC")};
    // The keys 0..25 are built once from the list's own size, so the keys and the codes always
    // stay the same length and aligned.
    static const QVariantList ordinais = [] {
        QVariantList chaves;
        for (int i = 0; i < codigos.size(); ++i)
            chaves << i;
        return chaves;
    }();
    // The quint8 is widened to int to match the int keys; ordinal 10 finds key 10 and gives "CF".
    return Decodificar(int(ordinal), codigos, ordinais).toString();
}
