// The Epson driver's memory files through the maker's library, cheque
// printing and CMC7 reading, and the formatting and barcode tags of
// printed lines (shared with the EscECF driver).
#include "ecf/epson/TRURoECFEpson.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/component/TRURoECF.h"
#include "platform/device/TRURoDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

// Escape character that starts every formatting and barcode sequence built below.
constexpr char16_t kESC = 0x1B;

// The folder of a file name with its separator ("" for none).
QString pastaDe(const QString &arquivo)
{
    // Either separator counts and the later one wins, so "C:\dados/mf.bin" gives "C:\dados/".
    const qsizetype barra = std::max(arquivo.lastIndexOf(u'/'), arquivo.lastIndexOf(u'\\'));
    return barra < 0 ? QString() : arquivo.left(barra + 1);
}

// Message for a library call that returned success but left no file behind. aspas wraps the file
// name in double quotes.
QString naoGerado(const QString &rotina, const QString &arquivo, bool aspas)
{
    return QStringLiteral("Erro na execução de %1.\r\nArquivo: ").arg(rotina)
           + (aspas ? QStringLiteral("\"") + arquivo + QStringLiteral("\"") : arquivo) + QStringLiteral(" não gerado");
}

// Names and ranges go to the library in the local 8-bit encoding.
QByteArray local(const QString &texto) { return texto.toLocal8Bit(); }

// The formatting flags, as the program starts: none.
bool g_negrito = false;
bool g_expandido = false;
bool g_sublinhado = false;

// True only for a non-Epson driver whose component reports the EscECF model. A null driver, or one
// without a component, gives false.
bool ehEscECF(TRURoECFClass *driver)
{
    if (!driver || dynamic_cast<TRURoECFEpson *>(driver))
        return false;
    const TRURoECF *c = TRURoECF::GetECFComponente(driver);
    return c && c->Modelo() == ecfEscECF;
}

} // namespace

// ---- Mappings ----

int TRURoECFEpson::DocumentosEpson(const TRURoECFTiposDocumento &documentos)
{
    // An empty set, or one holding only kTipoDocumentoTodos, asks for every document: all 16 bits
    // set.
    if (documentos.isEmpty() || (documentos.size() == 1 && documentos.contains(kTipoDocumentoTodos)))
        return 0xFFFF;
    // Each pair is a document type and its bit in the library's mask. Types {2, 17} give 1 + 4 =
    // 5, and types not listed add nothing.
    static const std::pair<int, int> bits[] = {{2, 1}, {0, 2}, {17, 4}, {1, 8}, {16, 16}, {6, 32}, {11, 64}, {12, 128}};
    int r = 0;
    for (const auto &[tipo, bit] : bits)
        if (documentos.contains(tipo))
            r += bit;
    return r;
}

int TRURoECFEpson::FinalidadeEpson(int finalidade)
{
    // Maps the caller's purpose to the library's code: 0 gives 1, 1 and 5 give 2, 6 gives 11, and
    // anything else gives 3.
    switch (finalidade) {
    case 0:
        return 1;
    case 1:
    case 5:
        return 2;
    case 6:
        return 11;
    default:
        return 3;
    }
}

int TRURoECFEpson::ParametroEpson(int finalidade)
{
    // Extra library parameter for the same purposes: 127 for 7, 256 for 8, otherwise 0.
    return finalidade == 7 ? 127 : (finalidade == 8 ? 256 : 0);
}

QString TRURoECFEpson::DuplicaBarras(const QString &caminho)
{
    // A path with no backslash, or one already holding a doubled backslash anywhere, passes
    // unchanged. Otherwise each backslash is doubled, so "C:\mf\a.bin" becomes "C:\\mf\\a.bin".
    if (!caminho.contains(u'\\') || caminho.contains(QStringLiteral("\\\\")))
        return caminho;
    QString r = caminho;
    return r.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
}

// ---- Files through the library ----

void TRURoECFEpson::apagaArquivo(const QString &arquivo)
{
    // A missing file is not an error; only a file that exists and cannot be removed throws.
    if (QFileInfo::exists(arquivo) && !QFile::remove(arquivo))
        throw ERURoECFErro(QStringLiteral("Erro ao apagar: ") + arquivo);
}

void TRURoECFEpson::executaDLL(const QString &rotina, const std::function<int()> &chamada)
{
    // The functions are loaded and the active state noted before the port opens, so
    // FechaPortaDLL(ativo) can put the connection back as it was.
    CarregaFuncoesDLL();
    const bool ativo = Ativo();
    try {
        AbrePortaDLL();
        GravaLog(QStringLiteral("   x") + rotina);
        const int r = chamada();
        // Any nonzero return is an error carrying the routine's name and the returned code.
        if (r != 0)
            throw ERURoECFErro(QStringLiteral("Erro ao executar %1.\r\nCod.: %2").arg(rotina).arg(r));
    } catch (...) {
        // The port goes back whatever failed; the first failure is the one
        // the caller sees.
        try {
            FechaPortaDLL(ativo);
        } catch (...) {
        }
        throw;
    }
    // On success the port is restored here, outside the handler.
    FechaPortaDLL(ativo);
}

void TRURoECFEpson::dadosMFD(const QString &inicial, const QString &final_, int tipoFaixa, int documentos,
                             int finalidade, int parametro, const QString &nomeArquivo, const QString &sufixo,
                             bool aspas)
{
    const QString pasta = pastaDe(nomeArquivo);
    // The library writes into the folder of nomeArquivo under the prefix "RURo", adding its own
    // suffix. An empty folder means the current directory.
    const QString prefixo = pasta + QStringLiteral("RURo");
    const QDir dir(pasta.isEmpty() ? QStringLiteral(".") : pasta);
    for (const QString &antigo : dir.entryList({QStringLiteral("RURo_???.txt")}, QDir::Files))
        apagaArquivo(pasta + antigo);
    const QByteArray a = local(inicial);
    const QByteArray b = local(final_);
    const QByteArray p = local(DuplicaBarras(prefixo));
    executaDLL(QStringLiteral("EPSON_Obter_Dados_MF_MFD"), [&] {
        return DLL.ObterDadosMFMFD_(a.constData(), b.constData(), tipoFaixa, documentos, finalidade, parametro,
                                    p.constData());
    });
    const QString gerado = prefixo + sufixo;
    // The call can succeed without writing its file, so the expected name, prefix plus sufixo, is
    // checked.
    if (!QFileInfo::exists(gerado))
        throw ERURoECFErro(naoGerado(QStringLiteral("EPSON_Obter_Dados_MF_MFD"), gerado, aspas));
    // QFile::copy does not overwrite, so an existing target is removed first. Failure of either
    // step throws.
    if ((QFileInfo::exists(nomeArquivo) && !QFile::remove(nomeArquivo)) || !QFile::copy(gerado, nomeArquivo))
        throw ERURoECFErro(QStringLiteral("Erro ao copiar: \r\n") + gerado + QStringLiteral("\r\npara\r\n")
                           + nomeArquivo);
}

void TRURoECFEpson::EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                   const QString &nomeArquivo, const TRURoECFTiposDocumento &documentos)
{
    // Range type 0 takes dates as ddMMyyyy, and the document set becomes the library's bit mask.
    dadosMFD(dataInicial.toString(QStringLiteral("ddMMyyyy")), dataFinal.toString(QStringLiteral("ddMMyyyy")), 0,
             DocumentosEpson(documentos), 0, 0, nomeArquivo, QStringLiteral("_ESP.txt"), false);
}

void TRURoECFEpson::EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                                   const TRURoECFTiposDocumento &documentos)
{
    // Range type 2 takes COO numbers padded to six digits, so 42 becomes "000042".
    dadosMFD(QString::number(cooInicial).rightJustified(6, u'0'), QString::number(cooFinal).rightJustified(6, u'0'),
             2, DocumentosEpson(documentos), 0, 0, nomeArquivo, QStringLiteral("_ESP.txt"), true);
}

void TRURoECFEpson::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                   const QString &nomeArquivo, const TRURoECFTiposDocumento &, int finalidade)
{
    // No document mask is sent here. The purpose sets both the library's purpose code and its
    // extra parameter.
    dadosMFD(dataInicial.toString(QStringLiteral("ddMMyyyy")), dataFinal.toString(QStringLiteral("ddMMyyyy")), 0, 0,
             FinalidadeEpson(finalidade), ParametroEpson(finalidade), nomeArquivo, QStringLiteral("_CTP.txt"), false);
}

void TRURoECFEpson::ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                                   const TRURoECFTiposDocumento &, int finalidade, int tipoContador)
{
    // Counter type 0 is refused. Any other type sends the counters padded to four digits, 7
    // becoming "0007", with range type 1.
    if (tipoContador == 0)
        throw ERURoECFErro(QStringLiteral("Função não suportada pelo modelo de ECF utilizado"));
    dadosMFD(QString::number(contInicial).rightJustified(4, u'0'), QString::number(contFinal).rightJustified(4, u'0'),
             1, 0, FinalidadeEpson(finalidade), ParametroEpson(finalidade), nomeArquivo, QStringLiteral("_CTP.txt"),
             true);
}

void TRURoECFEpson::ArquivoMF_Binario_DLL(const QString &nomeArquivo)
{
    // The old file is deleted first, so the existence check after the call proves this call wrote
    // it.
    apagaArquivo(nomeArquivo);
    const QByteArray a = local(DuplicaBarras(nomeArquivo));
    executaDLL(QStringLiteral("EPSON_Obter_Arquivo_Binario_MF"), [&] { return DLL.ObterArquivoBinarioMF(a.constData()); });
    if (!QFileInfo::exists(nomeArquivo))
        throw ERURoECFErro(naoGerado(QStringLiteral("EPSON_Obter_Arquivo_Binario_MF"), nomeArquivo, true));
}

void TRURoECFEpson::ArquivoMFD_Binario_DLL(int tipo, const QString &nomeArquivo, const QString &inicial,
                                           const QString &final_)
{
    apagaArquivo(nomeArquivo);
    const QByteArray a = local(DuplicaBarras(nomeArquivo));
    // Type 0 dumps the whole memory. Any other type asks for a range, passing range code 0 for
    // type 1 and 2 otherwise, with the MF image written as MF.bin beside nomeArquivo.
    if (tipo == 0) {
        executaDLL(QStringLiteral("EPSON_Obter_Arquivo_Binario_MFD"),
                   [&] { return DLL.ObterArquivoBinarioMFD(a.constData()); });
    } else {
        const QByteArray i = local(inicial);
        const QByteArray f = local(final_);
        const QByteArray mf = local(DuplicaBarras(pastaDe(nomeArquivo) + QStringLiteral("MF.bin")));
        executaDLL(QStringLiteral("EPSON_Obter_Arquivos_Binarios"), [&] {
            return DLL.ObterArquivosBinarios_(i.constData(), f.constData(), tipo == 1 ? 0 : 2, mf.constData(),
                                              a.constData());
        });
    }
    // Both branches report a missing file under the same routine name.
    if (!QFileInfo::exists(nomeArquivo))
        throw ERURoECFErro(naoGerado(QStringLiteral("EPSON_Obter_Arquivo_Binario_MFD"), nomeArquivo, true));
}

// ---- Cheques ----

QStringList TRURoECFEpson::PosicoesCheque(const QString &banco) const
{
    // The bank number is trimmed and zero-padded to three digits, so "1" becomes "001".
    const QString numero = banco.trimmed().rightJustified(3, u'0');
    QString valores;
    QString padrao;
    // Lines of ArqPosCheque read "bank=values". The first line for the bank wins, a "000" line is
    // the fallback, and lines without "=" are skipped. A file that cannot be opened acts as an
    // empty one.
    QFile arquivo(ArqPosCheque);
    if (arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // A positions file is a few lines; anything beyond 64 KiB is not one.
        QTextStream in(arquivo.read(64 * 1024));
        while (!in.atEnd()) {
            const QString linha = in.readLine();
            const qsizetype igual = linha.indexOf(u'=');
            if (igual < 0)
                continue;
            const QString chave = linha.left(igual).trimmed();
            if (chave == numero && valores.isEmpty())
                valores = linha.mid(igual + 1);
            else if (chave == QLatin1String("000") && padrao.isEmpty())
                padrao = linha.mid(igual + 1);
        }
    }
    if (valores.isEmpty())
        valores = padrao;
    // With neither line present, built-in positions are used.
    if (valores.isEmpty())
        valores = QStringLiteral("840,290,500,330,14,19,37,840,476,240,150,840,205,840,247");
    // Commas are dropped and the record is padded or cut to 45 characters. The default gives
    // "840290500330141937840476240150840205840247".
    const QString registro = valores.remove(u',').trimmed().leftJustified(45, u' ', true);
    // Fifteen field widths that cover the first 42 characters, splitting the default into "840",
    // "290", "500", "330", "14", "19", "37" and eight more three-digit fields.
    static const int larguras[15] = {3, 3, 3, 3, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    QStringList r;
    int pos = 0;
    for (int largura : larguras) {
        r << registro.mid(pos, largura);
        pos += largura;
    }
    return r;
}

void TRURoECFEpson::ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                                  const QString &cidade, const QDateTime &data, const QString &observacao)
{
    // Without a cheque unit the call does nothing.
    if (!PossuiCheque)
        return;
    const QStringList pos = PosicoesCheque(banco);
    envia(QStringLiteral("0502"));
    // The last six positions go with EE18 and the first nine with EE1A, each list led by "01".
    envia(QStringLiteral("EE18"), QStringLiteral("0000"), QStringList{QStringLiteral("01")} + pos.mid(9, 6));
    envia(QStringLiteral("EE1A"), QStringLiteral("0001"), QStringList{QStringLiteral("01")} + pos.mid(0, 9));
    Comando.SetComando(QStringLiteral("EE10"));
    Comando.SetExtensao(QStringLiteral("0000"));
    Comando.AddParamString(QStringLiteral("01"));
    // The value is written with the price's decimal places. Payee and city are cut to 40 and 30
    // characters.
    Comando.AddParamDouble(DecimaisPreco(), valor);
    Comando.AddParamString(favorecido.left(40));
    Comando.AddParamString(cidade.left(30));
    Comando.AddParamString(observacao);
    Comando.AddParamString(QString());
    Comando.AddParamDateTime(u'D', data);
    EnviaComando(QString());
    // After a pause, the status is polled every 300 ms. The wait ends once status bit 0x200 is
    // clear or 0x400 is set, or after a poll whose fiscal status has both bits of 0x60 clear.
    dormir(300);
    envia(QStringLiteral("0001"));
    for (;;) {
        if (!(Resposta.StatusImpressora & 0x200) || (Resposta.StatusImpressora & 0x400))
            break;
        dormir(300);
        envia(QStringLiteral("0001"));
        if (!(Resposta.StatusFiscal & 0x60))
            break;
    }
}

void TRURoECFEpson::CancelaImpressaoCheque()
{
    if (!PossuiCheque)
        return;
    envia(QStringLiteral("EE12"));
    LimpaCache();
}

QString TRURoECFEpson::LeCMC7()
{
    // Without a CMC7 reader, an empty string comes back and nothing is sent.
    if (!PossuiCMC7)
        return QString();
    envia(QStringLiteral("0721"), QString(), {QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("N")});
    envia(QStringLiteral("0001"));
    // The status is polled while both 0x200 and 0x400 are set, stopping early when 0x10 appears.
    while ((Resposta.StatusImpressora & 0x600) == 0x600) {
        envia(QStringLiteral("0001"));
        if (Resposta.StatusImpressora & 0x10)
            break;
    }
    // The code line is the first field of 0724, empty when the answer has none. 0722 is sent after
    // it.
    const QString cmc7 = envia(QStringLiteral("0724")).value(0);
    envia(QStringLiteral("0722"));
    return cmc7;
}

// ---- Tags ----

void ReiniciaTagsEpson()
{
    // The flags are process-wide and shared by every driver. They stay set across calls until a
    // closing tag or this function clears them.
    g_negrito = false;
    g_expandido = false;
    g_sublinhado = false;
}

QString TraduzirTagEpson(const QString &tag, TRURoECFClass *driver)
{
    // Tags match in any case. An unknown tag returns an empty string and leaves the flags as they
    // were.
    const QString t = tag.toLower();
    if (t == QLatin1String("<n>"))
        g_negrito = true;
    else if (t == QLatin1String("</n>"))
        g_negrito = false;
    else if (t == QLatin1String("<e>"))
        g_expandido = true;
    else if (t == QLatin1String("</e>"))
        g_expandido = false;
    else if (t == QLatin1String("<s>"))
        g_sublinhado = true;
    else if (t == QLatin1String("</s>"))
        g_sublinhado = false;
    else
        return QString();
    // Each known tag sends all current flags at once: bold 1, underline 2, expanded 4. So "<n>"
    // followed by "<s>" sends 3.
    int atributos = (g_negrito ? 1 : 0) + (g_expandido ? 4 : 0) + (g_sublinhado ? 2 : 0);
    // With no attribute left on a dtHook device, 0x20 is sent in place of 0.
    if (atributos == 0 && driver && driver->Device() && driver->Device()->DeviceType() == dtHook)
        atributos = 0x20;
    return QString(QChar(kESC)) + QChar(atributos);
}

QString ComandoBarrasEpson(char tipo, const QString &conteudo, TRURoECFClass *driver)
{
    TRURoECFConfigBarras config;
    if (const TRURoECF *c = driver ? TRURoECF::GetECFComponente(driver) : nullptr)
        config = c->ConfigBarras;
    // A missing driver or component keeps the default TRURoECFConfigBarras. Height 0 means 32.
    // Other heights are held to 1..255 and line width to 2..6, so a width of 1 becomes 2.
    const int altura = config.Altura == 0 ? 32 : std::clamp(config.Altura, 1, 255);
    const int largura = std::clamp(config.LarguraLinha, 2, 6);
    // The sequence is ESC, 0x80, the type letter, height, width, then '2' to print the text under
    // the bars or '0', then '0' and the content. EscECF also gets a closing NUL.
    QString r = QString(QChar(kESC)) + QChar(0x80) + QLatin1Char(tipo) + QChar(altura) + QChar(largura)
                + (config.MostrarCodigo ? u'2' : u'0') + u'0' + conteudo;
    if (ehEscECF(driver))
        r += QChar(0);
    return r;
}

QString ComandoQRCodeEpson(const QString &conteudo)
{
    // The content length goes in two bytes, low byte first, so 300 gives 0x2C then 0x01. Only the
    // low 16 bits of the length are kept.
    const int n = int(conteudo.size());
    return QString(QChar(kESC)) + QChar(0x40) + QChar(0xB1) + QChar(n & 0xFF) + QChar((n >> 8) & 0xFF) + u'2'
           + QChar(0x03) + u'0' + conteudo;
}

QString TraduzirTagBlocoEpson(const QString &tag, const QString &conteudo, TRURoECFClass *driver)
{
    const QString t = tag.toLower();
    // Each block tag and the barcode type letter it sends.
    static const std::pair<const char *, char> tipos[] = {{"<ean8>", 'D'},   {"<ean13>", 'C'}, {"<inter>", 'F'},
                                                          {"<code39>", 'E'}, {"<code93>", 'H'}, {"<code128>", 'I'},
                                                          {"<upca>", 'A'},   {"<codabar>", 'G'}};
    if (t == QLatin1String("<qrcode>"))
        return ComandoQRCodeEpson(conteudo);
    for (const auto &[nome, tipo] : tipos) {
        if (t != QLatin1String(nome))
            continue;
        // Code 128 on an EscECF driver gets "{B" in front of the content.
        const QString c = tipo == 'I' && ehEscECF(driver) ? QStringLiteral("{B") + conteudo : conteudo;
        return ComandoBarrasEpson(tipo, c, driver);
    }
    // Any other block tag returns its content untouched.
    return conteudo;
}

QString TRURoECFEpson::TraduzirTag(const QString &tag) { return TraduzirTagEpson(tag, this); }

QString TRURoECFEpson::TraduzirTagBloco(const QString &tag, const QString &conteudo)
{
    return TraduzirTagBlocoEpson(tag, conteudo, this);
}
