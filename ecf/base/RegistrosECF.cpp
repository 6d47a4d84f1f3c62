/*
 * Converts the records of the printer's tables to and from "|"-separated text and enforces the
 * rules of their fields. Each AsString writes the fields in a fixed order, with numbers through
 * NumeroGeralECF and booleans as "-1" or "0". SetAsString reads the same order back through campos
 * and leaves the record unchanged when the text has too few fields. The consumer and the footer
 * hold the data of one coupon, which their Zera methods clear.
 */
#include "ecf/base/RegistrosECF.h"

#include "core/FormatSettings.h"
#include "core/RotinasNumero.h"
#include "ecf/base/ExcecoesECF.h"
#include "platform/util/BaseException.h"
#include "platform/util/Datas.h"

#include <algorithm>

namespace {

const QString kTipoInvalido = QStringLiteral("Valores válidos para TRURoECFAliquota.Tipo: \"T\" - ICMS ou \"S\" - ISS");

// The "|"-separated fields of a record's text; the last "|" ends a field
// rather than opening an empty one.
QStringList campos(const QString &texto)
{
    QString t = texto;
    // Because "|" becomes a line break before the split, a line break inside a field also splits
    // it.
    t.replace(u'|', u'\n');
    QStringList linhas = t.split(u'\n');
    // Only one trailing empty field is dropped: "1|T18|18|T|0|" gives five fields, and "a||" gives
    // "a" and one empty field.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QString textoBool(bool valor)
{
    // lerBool reads "-1" back as true because it is a non-zero number.
    return valor ? QStringLiteral("-1") : QStringLiteral("0");
}

// "True"/"False" in any case, or a number (0 is false).
bool lerBool(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Numeric text is accepted as well, so "-1" or "2" reads as true and "0" reads as false.
    kv::Decimal d;
    if (kv::Decimal::tryParse(t, &d))
        return d != kv::Decimal();
    throw kv::EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(texto));
}

QString formatoDataHora()
{
    const TFormatSettings &f = FormatSettings();
    // With "/" and ":" as separators this gives "dd/MM/yyyy hh:mm:ss", the form lerDataHora reads
    // back.
    return QStringLiteral("dd%1MM%1yyyy hh%2mm%2ss").arg(f.DateSeparator).arg(f.TimeSeparator);
}

QString textoDataHora(const QDateTime &dt)
{
    // An invalid date is written as the zero date at midnight, the same value a new payment form
    // holds.
    const QDateTime valor = dt.isValid() ? dt : QDateTime(kv::dataZero(), QTime(0, 0));
    return valor.toString(formatoDataHora());
}

QDateTime lerDataHora(const QString &texto)
{
    const TFormatSettings &f = FormatSettings();
    QString t = texto.trimmed();
    // The program's own separators are mapped to "/" and ":" first, so the fixed "DD/MM/YYYY"
    // format matches any separator setting.
    t.replace(f.DateSeparator, u'/');
    t.replace(f.TimeSeparator, u':');
    return kv::lerDataHoraFormato(t, QStringLiteral("DD/MM/YYYY"));
}

} // namespace

QString NomeEstadoECF(TRURoECFEstado estado)
{
    static const char *const nomes[] = {"estNaoInicializada", "estDesconhecido", "estLivre",   "estVenda",
                                        "estPagamento",       "estRelatorio",    "estBloqueada", "estRequerZ",
                                        "estRequerX",         "estNaoFiscal"};
    // The array is indexed by the enumerator's value, so it must list the names in the order of
    // TRURoECFEstado.
    return QString::fromLatin1(nomes[estado]);
}

QString NumeroGeralECF(const kv::Decimal &valor)
{
    // Digits before the point decide how many decimals fit in fifteen.
    const QString inteiro = valor.truncate(0).toString();
    const int digitos = int(inteiro.size()) - (inteiro.startsWith(u'-') ? 1 : 0);
    // The sign is not counted, and an integer part of "0" counts no digits. For 1234.56 there are
    // 4 digits, so 11 decimals are allowed before the clamp to Scale. For a value of 17 integer
    // digits, 15 - 17 clamps to 0 and the value is rounded to an integer.
    const int casas = std::clamp(15 - (inteiro == QStringLiteral("0") ? 0 : digitos), 0, kv::Decimal::Scale);
    QString texto = valor.round(casas, kv::Rounding::HalfEven).toString();
    texto.replace(u'.', FormatSettings().DecimalSeparator);
    return texto;
}

kv::Decimal LerNumeroGeralECF(const QString &texto)
{
    QString t = texto.trimmed();
    // With "," as the program's separator, "18,5" becomes "18.5" before parsing.
    t.replace(FormatSettings().DecimalSeparator, u'.');
    return kv::Decimal::fromString(t);
}

void TRURoECFAliquota::SetTipo(QChar tipo)
{
    // A lower-case "s" is accepted as "S".
    QChar t = tipo.toUpper();
    if (t == u' ')
        t = u'T';
    // The check runs before the assignment, so a rejected kind leaves m_tipo as it was.
    if (t != u'T' && t != u'S')
        throw ERURoECFErro(kTipoInvalido);
    m_tipo = t;
}

void TRURoECFAliquota::Assign(const TRURoECFAliquota &outra)
{
    Sequencia = outra.Sequencia;
    Indice = outra.Indice;
    Aliquota = outra.Aliquota;
    m_tipo = outra.m_tipo;
    Total = outra.Total;
}

QString TRURoECFAliquota::AsString() const
{
    // Only Total is rounded to cents, half-even: 10.455 gives 10.46 and 10.445 gives 10.44. The
    // rate keeps all its decimals.
    return QString::number(Sequencia) + u'|' + Indice + u'|' + NumeroGeralECF(Aliquota) + u'|' + m_tipo + u'|'
           + NumeroGeralECF(Total.round(2, kv::Rounding::HalfEven)) + u'|';
}

void TRURoECFAliquota::SetAsString(const QString &texto)
{
    const QStringList l = campos(texto);
    if (l.size() <= 4)
        return;
    // The number is narrowed to one byte, so a text of 300 gives 44.
    Sequencia = quint8(StrToInt(l[0]));
    Indice = l[1];
    Aliquota = LerNumeroGeralECF(l[2]);
    // A text of this layer always carries the kind; an empty one means ICMS.
    SetTipo(l[3].isEmpty() ? QChar(u' ') : l[3].at(0));
    Total = LerNumeroGeralECF(l[4]);
}

int TRURoECFAliquotas::Add(TRURoECFAliquota *aliquota)
{
    const int posicao = TRURoECFLista::Add(aliquota);
    // Position 0 gives Sequencia 1.
    aliquota->Sequencia = quint8(posicao + 1);
    return posicao;
}

void TRURoECFTotalizadorNaoTributado::SetTipo(QChar tipo)
{
    // Unlike the rate's SetTipo, nothing is upper-cased or defaulted here, so "t" or a blank
    // raises.
    if (tipo != u'T' && tipo != u'S')
        throw ERURoECFErro(kTipoInvalido);
    m_tipo = tipo;
}

TRURoECFTotalizadorNaoTributado *TRURoECFTotalizadoresNaoTributados::New()
{
    // The list takes ownership at once; the pointer stays valid until that entry is deleted or the
    // list is cleared.
    auto *t = new TRURoECFTotalizadorNaoTributado;
    Add(t);
    return t;
}

TRURoECFFormaPagamento::TRURoECFFormaPagamento()
    : Data(kv::dataZero(), QTime(0, 0))
{
}

void TRURoECFFormaPagamento::Assign(const TRURoECFFormaPagamento &outra)
{
    Indice = outra.Indice;
    Descricao = outra.Descricao;
    PermiteVinculado = outra.PermiteVinculado;
    Total = outra.Total;
    Data = outra.Data;
}

QString TRURoECFFormaPagamento::AsString() const
{
    // The date goes through textoDataHora, so an invalid Data is written as the zero date.
    return Indice + u'|' + Descricao + u'|' + textoBool(PermiteVinculado) + u'|'
           + NumeroGeralECF(Total.round(2, kv::Rounding::HalfEven)) + u'|' + textoDataHora(Data) + u'|' + Complemento
           + u'|';
}

void TRURoECFFormaPagamento::SetAsString(const QString &texto)
{
    const QStringList l = campos(texto);
    if (l.size() <= 5)
        return;
    Indice = l[0];
    Descricao = l[1];
    // A value lerBool rejects raises EConvertError after Indice and Descricao have already been
    // replaced.
    PermiteVinculado = lerBool(l[2]);
    Total = LerNumeroGeralECF(l[3]);
    Data = lerDataHora(l[4]);
    Complemento = l[5];
}

void TRURoECFRelatorioGerencial::Assign(const TRURoECFRelatorioGerencial &outro)
{
    Indice = outro.Indice;
    Descricao = outro.Descricao;
    Contador = outro.Contador;
}

QString TRURoECFRelatorioGerencial::AsString() const
{
    // No trailing "|" is written here; campos reads the text the same way with or without one.
    return Indice + u'|' + Descricao + u'|' + QString::number(Contador);
}

void TRURoECFRelatorioGerencial::SetAsString(const QString &texto)
{
    const QStringList l = campos(texto);
    if (l.size() <= 2)
        return;
    Indice = l[0];
    Descricao = l[1];
    Contador = StrToInt(l[2]);
}

void TRURoECFComprovanteNaoFiscal::Assign(const TRURoECFComprovanteNaoFiscal &outro)
{
    Indice = outro.Indice;
    Descricao = outro.Descricao;
    PermiteVinculado = outro.PermiteVinculado;
    FormaPagamento = outro.FormaPagamento;
    Total = outro.Total;
    Contador = outro.Contador;
}

QString TRURoECFComprovanteNaoFiscal::AsString() const
{
    return Indice + u'|' + Descricao + u'|' + textoBool(PermiteVinculado) + u'|' + FormaPagamento + u'|'
           + NumeroGeralECF(Total.round(2, kv::Rounding::HalfEven)) + u'|' + QString::number(Contador) + u'|';
}

void TRURoECFComprovanteNaoFiscal::SetAsString(const QString &texto)
{
    const QStringList l = campos(texto);
    if (l.size() <= 5)
        return;
    Indice = l[0];
    Descricao = l[1];
    PermiteVinculado = lerBool(l[2]);
    FormaPagamento = l[3];
    Total = LerNumeroGeralECF(l[4]);
    Contador = StrToInt(l[5]);
}

void TRURoECFConsumidor::Zera()
{
    m_nome.clear();
    m_endereco.clear();
    m_documento.clear();
    // Clearing the data also clears the sent mark, and Enviado then answers true because nothing
    // is recorded.
    m_enviado = false;
}

void TRURoECFConsumidor::AtribuiConsumidor(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    const QString documento = cpfCnpj.trimmed();
    const QString n = nome.trimmed();
    const QString e = endereco.trimmed();
    // Both checks run before anything is stored, so a refused call keeps the previous consumer.
    if (documento.isEmpty())
        throw ERURoECFErro(QStringLiteral("CPF/CNPJ Não informado"));
    if (!e.isEmpty() && n.isEmpty())
        throw ERURoECFErro(QStringLiteral("Para informar o Endereço é necessário informar o Nome"));
    m_documento = documento;
    m_nome = n;
    m_endereco = e;
    m_enviado = false;
}

bool TRURoECFConsumidor::Atribuido() const
{
    return !m_nome.isEmpty() || !m_endereco.isEmpty() || !m_documento.isEmpty();
}

bool TRURoECFConsumidor::Enviado() const
{
    // A consumer with any one of the three values set and not yet sent answers false.
    return m_enviado || !Atribuido();
}

void TRURoECFRodape::SetMD5(const QString &valor)
{
    // A value equal to the one stored returns at once.
    if (valor == m_md5)
        return;
    const QString maiusculo = valor.toUpper();
    // The longer labels are tested first, so "MD5:" is not cut as "MD5" with a ":" left behind.
    // For "md5:9f" the test sees "MD5:" and keeps "9f" in its original case.
    if (maiusculo.startsWith(QStringLiteral("MD-5:")))
        m_md5 = valor.mid(5);
    else if (maiusculo.startsWith(QStringLiteral("MD5:")))
        m_md5 = valor.mid(4);
    else if (maiusculo.startsWith(QStringLiteral("MD5")))
        m_md5 = valor.mid(3);
    else
        m_md5 = valor;
}

void TRURoECFRodape::Zera()
{
    // Besides what the header lists, Restaurante.Mesa and ContaCliente, NotaLegalDF.Imprimir and
    // the fuel supply list are not cleared here.
    Dav.clear();
    DavFarm.clear();
    DavOs.clear();
    PreVenda.clear();
    NF.clear();
    Restaurante.Imprimir = false;
    Restaurante.ECF = 0;
    Restaurante.CER = 0;
    Restaurante.COO = 0;
    NotaLegalDF.ValorICMS = kv::Decimal();
    NotaLegalDF.ValorISS = kv::Decimal();
    Imposto.ValorAproximado = kv::Decimal();
    Imposto.ValorAproximadoFederal = kv::Decimal();
    Imposto.ValorAproximadoEstadual = kv::Decimal();
    Imposto.ValorAproximadoMunicipal = kv::Decimal();
    Imposto.Fonte.clear();
    Imposto.Chave.clear();
    Imposto.ModoCompacto = false;
}
