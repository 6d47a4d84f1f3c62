/*
 * Loads the PayGo network table into owned rows and looks rows up by PayGo code or by Web name.
 * Carregar uses the file path when that file exists, else the built-in resource under ":/tef/". It
 * reads at most TamanhoMaximo bytes as Latin-1, splits the text into lines and passes them to
 * carregaLinhas, which parses each row with campos and inteiroDecimal. Both lookups call Carregar
 * first while the table is unloaded, so the first lookup does the reading. m_Carregada is set only
 * after a full load, so a load that throws is tried again on the next lookup.
 */
#include "counter/tef/TRURoTEFPayGoRedes.h"

#include "core/PastaPrograma.h"
#include "counter/tef/TRURoTEFArquivo.h"
#include "platform/util/Texto.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Fields split at "|"; a field that begins with a double quote runs to the
// next double quote (the quotes are dropped) and a "|" at the very end of
// the line opens no further field.
QStringList campos(const QString &linha)
{
    QStringList saida;
    qsizetype i = 0;
    const qsizetype n = linha.size();
    for (;;) {
        QString campo;
        // A quoted field keeps any "|" inside the quotes. For example, "\"a|b\"x|c" gives the
        // fields "a|bx" and "c".
        if (i < n && linha.at(i) == u'"') {
            const qsizetype fim = linha.indexOf(u'"', i + 1);
            // With no closing quote, the field runs to the end of the line.
            const qsizetype ate = fim < 0 ? n : fim;
            campo = linha.mid(i + 1, ate - i - 1);
            i = fim < 0 ? n : fim + 1;
            // Anything between the closing quote and the separator belongs
            // to the field.
            const qsizetype sep = linha.indexOf(u'|', i);
            campo += linha.mid(i, (sep < 0 ? n : sep) - i);
            i = sep < 0 ? n : sep;
        } else {
            const qsizetype sep = linha.indexOf(u'|', i);
            campo = linha.mid(i, (sep < 0 ? n : sep) - i);
            i = sep < 0 ? n : sep;
        }
        saida.append(campo);
        // Stops at the end of the line, or when the separator is the last character. So "1|A|"
        // gives ["1","A"] and not a third, empty field.
        if (i >= n || i + 1 >= n)
            break;
        ++i;  // past the separator
    }
    return saida;
}

bool inteiroDecimal(const QString &texto, int &valor)
{
    // The anchored pattern rejects "12a" or "1.5" before toInt runs. toInt still fails on values
    // outside int, and then ok is false.
    static const QRegularExpression digitos(QStringLiteral("^[+-]?[0-9]+$"));
    // Trimmed first, so " 7 " is accepted as 7.
    const QString t = kv::aparar(texto);
    if (!digitos.match(t).hasMatch())
        return false;
    bool ok = false;
    valor = t.toInt(&ok);
    return ok;
}

} // namespace

TRURoTEFPayGoTabelaRedes::TRURoTEFPayGoTabelaRedes(const QString &arquivo, const QString &resource)
    : NomeArquivo(arquivo.isEmpty() ? kv::PastaPrograma() + QStringLiteral("RedesPayGo.txt") : arquivo),
      NomeResource(resource.isEmpty() ? QStringLiteral("RedesPayGo") : resource)
{
}

void TRURoTEFPayGoTabelaRedes::carregaLinhas(const QStringList &linhas)
{
    for (const QString &linha : linhas) {
        // Only exactly empty lines are skipped. A line that held only "\r" was already emptied by
        // Carregar.
        if (linha.startsWith(u'#') || linha.isEmpty())
            continue;
        const QStringList c = campos(linha);
        // A row needs at least four fields; the fifth, the CNPJ, is optional, and any fields after
        // it are ignored.
        if (c.size() <= 3)
            continue;
        auto rede = std::make_unique<TRURoTEFPayGoRede>();
        // A row whose code is not a whole decimal number is dropped, together with the row just
        // allocated.
        if (!inteiroDecimal(c.at(0), rede->Cod_PayGo))
            continue;
        rede->NomePayGo_IP = kv::aparar(c.at(1));
        rede->NomePayGo_Web = kv::aparar(c.at(2));
        // A bad SAT/CF-e code does not drop the row; the row keeps 999 instead.
        if (!inteiroDecimal(c.at(3), rede->Cod_SATCFe))
            rede->Cod_SATCFe = 999;
        rede->CNPJ = c.size() > 4 ? c.at(4) : QString();
        // Rows with duplicate codes are all kept; the lookups return the first one.
        m_itens.push_back(std::move(rede));
    }
}

bool TRURoTEFPayGoTabelaRedes::Carregar()
{
    // Cleared before any check, so a load that throws leaves the table empty and unloaded.
    m_Carregada = false;
    Clear();
    QString origem;
    // An empty file name, or a name that does not exist, falls back to the resource.
    if (!NomeArquivo.isEmpty() && QFileInfo::exists(NomeArquivo))
        origem = NomeArquivo;
    else
        origem = QStringLiteral(":/tef/") + NomeResource;
    QFile arquivo(origem);
    // This can only fail for the resource, because a file path was chosen only if it exists; so
    // the message names the resource.
    if (!arquivo.exists())
        throw ERURoTEFArquivo(QStringLiteral("Recurso não encontrado: ") + NomeResource);
    // The size is checked before reading, so an oversized file is never read.
    if (arquivo.size() > TamanhoMaximo || !arquivo.open(QIODevice::ReadOnly))
        throw ERURoTEFArquivo(QStringLiteral("Erro lendo arquivo: ") + origem);
    // One byte more than the limit is read, so a file that grew after the size check is still
    // caught below.
    const QByteArray dados = arquivo.read(TamanhoMaximo + 1);
    if (dados.size() > TamanhoMaximo || arquivo.error() != QFileDevice::NoError)
        throw ERURoTEFArquivo(QStringLiteral("Erro lendo arquivo: ") + origem);
    // Splitting on "\n" and then dropping a trailing "\r" accepts both LF and CRLF files.
    QStringList linhas = QString::fromLatin1(dados).split(u'\n');
    for (QString &l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    carregaLinhas(linhas);
    m_Carregada = true;
    return true;
}

TRURoTEFPayGoRede *TRURoTEFPayGoTabelaRedes::BuscarPorCodigo(int codigo)
{
    if (!m_Carregada)
        Carregar();
    for (const auto &r : m_itens)
        if (r->Cod_PayGo == codigo)
            return r.get();
    return nullptr;
}

TRURoTEFPayGoRede *TRURoTEFPayGoTabelaRedes::BuscarPorNome(const QString &nome)
{
    if (!m_Carregada)
        Carregar();
    // The stored Web name was trimmed on load; both sides are compared in capitals.
    const QString procurado = kv::aparar(nome).toUpper();
    // Rows without a Web name are not a match for a name not given.
    if (procurado.isEmpty())
        return nullptr;
    for (const auto &r : m_itens)
        if (r->NomePayGo_Web.toUpper() == procurado)
            return r.get();
    return nullptr;
}

namespace kv {

TRURoTEFPayGoTabelaRedes &TabelaRedesPayGo()
{
    // The table is built on the first call and shared by every caller after that. C++ makes this
    // initialisation thread-safe, but it does not make the later loading thread-safe.
    static TRURoTEFPayGoTabelaRedes tabela;
    return tabela;
}

} // namespace kv
