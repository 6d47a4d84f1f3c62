/*
 * Builds the fixed code lists for the utility bill screen's combos, each with a blank first item.
 * CodigoDoItem cuts a stored code from a chosen text, and IndiceDoCodigo finds that text again
 * from a code. The remaining functions do the item and header checks without a window: a tax value
 * from base and rate, the due date against the emission date, and the item panel checks in a fixed
 * order. The SQL texts hold the condition that makes a `serv` row one of these bills, and the
 * search built on it.
 */
#include "purchasing/producer/ContaConsumo.h"

#include "core/RotinasNumero.h"
#include "platform/db/NumeroDigitado.h"

namespace contaconsumo {

// Puts an empty string at index 0, then each text in order. With largura above 0, each text is
// padded with trailing blanks to at least that width; leftJustified does not cut longer texts. An
// empty text list gives only the blank item, which is what CodigosConsumo returns for any other
// model.
QStringList comBranco(std::initializer_list<const char *> textos, int largura = 0)
{
    QStringList lista{QString()};
    for (const char *t : textos)
        lista << (largura > 0 ? QString::fromUtf8(t).leftJustified(largura) : QString::fromUtf8(t));
    return lista;
}

} // namespace contaconsumo

namespace kv {

QStringList ModelosContaConsumo()
{
    return contaconsumo::comBranco({"06 - ENERGIA ELÉTRICA", "28 - GÁS", "29 - ÁGUA", "99 - OUTROS"});
}

QStringList TiposLigacaoContaConsumo()
{
    return contaconsumo::comBranco({"1 - Monofásico", "2 - Bifásico", "3 - Trifásico"});
}

QStringList GruposTensaoContaConsumo()
{
    return contaconsumo::comBranco({"01 - A1 - Alta Tensão (230kV ou mais)",
                                    "02 - A2 - Alta Tensão (88 a 138kV)",
                                    "03 - A3 - Alta Tensão (69kV)",
                                    "04 - A3a - Alta Tensão (30kV a 44kV)",
                                    "05 - A4 - Alta Tensão (2,3kV a 25kV)",
                                    "06 - AS - Alta Tensão Subterrâneo 06",
                                    "07 - B1 - Residencial 07",
                                    "08 - B1 - Residencial Baixa Renda 08",
                                    "09 - B2 - Rural 09",
                                    "10 - B2 - Cooperativa de Eletrificação Rural",
                                    "11 - B2 - Serviço Público de Irrigação",
                                    "12 - B3 - Demais Classes",
                                    "13 - B4a - Iluminação Pública - rede de distribuição",
                                    "14 - B4b - Iluminação Pública - bulbo de lâmpada"});
}

// The model is compared exactly, so it must already be a trimmed code as CodigoDoItem gives it. "
// 06" or the full text "06 - ..." fall through to the blank-only list.
QStringList CodigosConsumo(const QString &modelo)
{
    using contaconsumo::comBranco;
    if (modelo == QLatin1String("06") || modelo == QLatin1String("28"))
        return comBranco({"01 - Comercial", "02 - Consumo Próprio", "03 - Iluminação Pública", "04 - Industrial",
                          "05 - Poder Público", "06 - Residencial", "07 - Rural", "08 -Serviço Público."},
                         24);
    if (modelo == QLatin1String("29"))
        return comBranco(
            {"00 - 01 registro consolidando os documentos de consumo residencial até R$ 50,00",
             "01 - 01 registro consolidando os documentos de consumo residencial de R$ 50,01 a R$ 100,00",
             "02 - 01 registro consolidando os documentos de consumo residencial de R$ 100,01 a R$ 200,00",
             "03 - 01 registro consolidando os documentos de consumo residencial de R$ 200,01 a R$ 300,00",
             "04 - 01 registro consolidando os documentos de consumo residencial de R$ 300,01 a R$ 400,00",
             "05 - 01 registro consolidando os documentos de consumo residencial de R$ 400,01 a R$ 500,00",
             "06 - 01 registro consolidando os documentos de consumo residencial de R$ 500,01 a R$ 1000,00",
             "07 - 01 registro consolidando os documentos de consumo residencial acima de R$ 1.000,01",
             "20 - 01 registro consolidando os documentos de consumo comercial/industrial até R$ 50,00",
             "21 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 50,01 a R$ 100,00",
             "22 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 100,01 a R$ 200,00",
             "23 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 200,01 a R$ 300,00",
             "24 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 300,01 a R$ 400,00",
             "25 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 400,01 a R$ 500,00",
             "26 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 500,01 a R$ 1.000,00",
             "27 - 01 registro por documento fiscal de consumo comercial/industrial acima de R$ 1.000,01",
             "80 - 01 registro consolidando os documentos de consumo de órgão público",
             "90 - 01 registro consolidando os documentos de outros tipos de consumo até R$ 50,00",
             "91 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 50,01 a R$ 100,00",
             "92 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 100,01 a R$ 200,00",
             "93 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 200,01 a R$ 300,00",
             "94 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 300,01 a R$ 400,00",
             "95 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 400,01 a R$ 500,00",
             "96 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 500,01 a R$ 1.000,00",
             "97 - 01 registro consolidando os documentos de outros tipos de consumo acima de R$ 1.000,01",
             "99 - 01 registro por documento fiscal emitido"},
            103);
    return comBranco({});
}

// With the default size 2, "29 - ÁGUA" gives "29" and the blank item gives an empty code. Trimming
// also drops padding when tamanho exceeds a short text.
QString CodigoDoItem(const QString &texto, int tamanho)
{
    return texto.left(tamanho).trimmed();
}

// Index 0 is the blank item, so the search starts at 1 and 0 also means "not found". Matching is
// by prefix. In the model list, " 28 " trims to "28" and returns 2. A shorter code stops at the
// first text it begins: "2" in the model "29" list returns 9, the "20" code.
int IndiceDoCodigo(const QStringList &itens, const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return 0;
    for (int i = 1; i < itens.size(); ++i)
        if (itens[i].startsWith(c))
            return i;
    return 0;
}

// The model is trimmed first, so " 06 " also asks for the connection type and tension group.
bool ModeloPedeLigacao(const QString &modelo)
{
    return modelo.trimmed() == QLatin1String("06");
}

// Example: base 200 and rate 18 give 200 × 18 / 100 = 36, shown with two decimals and thousands
// grouping. The division by 100 comes after the product.
QString ValorImposto(const QString &base, const QString &aliquota)
{
    // Nothing is computed from a figure that is no number: the item refuses it.
    if (!TextoNumerico(base) || !TextoNumerico(aliquota))
        return QString();
    return (TextoParaValor(base) * TextoParaValor(aliquota) / Decimal(100)).format(u"#,##0.00");
}

// The company text is inserted into the SQL as it stands, so the caller passes either a parameter
// name such as ":1" or a company number. The exists clause keeps only rows whose operation
// servopnfcod is, in opnf, of nature 'E' and type 'SE'.
QString CondicaoContaConsumo(const QString &empresa)
{
    return QStringLiteral("servempparcod = %1 and exists (select 1 from opnf where opnfcod = servopnfcod and opnfnat "
                          "= 'E' and opnftopnfcod = 'SE')")
        .arg(empresa);
}

// Joins the supplier servcliparcod to par to get its name, matches that name against the pattern
// bound to :0, and requires servsta 'FT'. It then appends CondicaoContaConsumo with ":1" so the
// company is bound as well. Rows are ordered by supplier name.
QString SqlBuscaContasConsumo()
{
    return QStringLiteral("select servcod,servnfnum,servnfserie,servnfsubserie,servcliparcod,pardes,servvltotal from "
                          "serv join par on servcliparcod = parcod where pardes like :0 and servsta = 'FT' and ") +
           CondicaoContaConsumo(QStringLiteral(":1")) + QStringLiteral(" order by pardes");
}

// If either date is invalid, nothing is refused. Equal dates pass; only an emission date after the
// due date is refused. The message shows both dates as dd/MM/yyyy, due date first.
QString ConfereVencimento(const QDate &emissao, const QDate &vencimento)
{
    if (!emissao.isValid() || !vencimento.isValid() || emissao <= vencimento)
        return QString();
    return QStringLiteral("A data de vencimento deve ser igual ou maior que a data de emissãoDt. Venc.: ")
           + vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\nDt. Emi. : ")
           + emissao.toString(QStringLiteral("dd/MM/yyyy"));
}

// Checking stops at the first failure, which sets the message and returns that field; on success
// the message is cleared and Nenhum is returned. The order decides which field is named: the
// service first, then each figure's format in table order, then the format of a typed CFOP, then
// Total above zero, and only then whether CFOP and CST are filled. So an unreadable CFOP is
// refused even when Total is zero, while an empty CFOP is reported only after Total passes.
CampoItemServ ValidaItemServ(const PainelItemServ &p, QString &mensagem)
{
    using C = CampoItemServ;
    if (p.Servico.trimmed().isEmpty()) {
        mensagem = QStringLiteral("Informe o Serviço.");
        return C::Servico;
    }
    // Each entry holds a reference to the panel's text, the caption used in the refusal message
    // and the field to return.
    const struct {
        const QString &texto;
        const char *rotulo;
        C campo;
    } figuras[] = {{p.Total, "Vl.Total", C::Total},
                   {p.AliqICMS, "Alíq. ICMS", C::AliqICMS},
                   {p.BaseICMS, "Base de Cálc. ICMS", C::BaseICMS},
                   {p.ValorICMS, "Valor ICMS", C::ValorICMS},
                   {p.AliqST, "Alíq. ICMS ST", C::AliqST},
                   {p.BaseST, "Base de Cálc. ICMS ST", C::BaseST},
                   {p.ValorST, "Valor ICMS ST", C::ValorST},
                   {p.AliqPIS, "Alíq. Pis", C::AliqPIS},
                   {p.BasePIS, "Base de Cálc. Pis", C::BasePIS},
                   {p.ValorPIS, "Valor Pis", C::ValorPIS},
                   {p.AliqCOFINS, "Alíq. Cofins", C::AliqCOFINS},
                   {p.BaseCOFINS, "Base de Cálc. Cofins", C::BaseCOFINS},
                   {p.ValorCOFINS, "Valor Cofins", C::ValorCOFINS}};
    for (const auto &f : figuras)
        if (!TextoNumerico(f.texto)) {
            mensagem = ValorInvalidoCampo(QString::fromUtf8(f.rotulo));
            return f.campo;
        }
    // The integer read into cfop is thrown away. The only thing checked is whether a non-empty
    // CFOP reads as an integer.
    if (int cfop = 0; !p.CFOP.trimmed().isEmpty() && !LeInteiroDigitado(p.CFOP, &cfop)) {
        mensagem = ValorInvalidoCampo(QStringLiteral("CFOP"));
        return C::CFOP;
    }
    if (TextoParaValor(p.Total).sign() <= 0) {
        mensagem = QStringLiteral("O valor Total do Serviço deve ser maior que zero.");
        return C::Total;
    }
    if (p.CFOP.trimmed().isEmpty()) {
        mensagem = QStringLiteral("Informe o CFOP.");
        return C::CFOP;
    }
    if (p.CST.trimmed().isEmpty()) {
        mensagem = QStringLiteral("Informe o CST.");
        return C::CST;
    }
    mensagem.clear();
    return C::Nenhum;
}

} // namespace kv
