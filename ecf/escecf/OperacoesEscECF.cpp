// The EscECF driver's operations: activation and the maker's name, the
// coupon, non-fiscal receipts, reports and linked coupons, readings of the
// printer's registers, its tables, and the bookkeeping file that keeps the
// open coupon's subtotal and payments across a restart.
#include "ecf/escecf/TRURoECFEscECF.h"

#include "ecf/base/ArquivoEstadoECF.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/bematech/TRURoECFBematech.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/daruma/TRURoECFDaruma.h"
#include "ecf/epson/TRURoECFEpson.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/ERURoException.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

namespace {

// ESC before a line break marks it as one that line adjustment must leave as it is.
constexpr char16_t kESC = 0x1B;

// Writes to saida only when the trimmed text parses, so saida keeps its value on failure; a null
// saida only tests the text.
bool numero(const QString &texto, qint64 *saida)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (ok && saida)
        *saida = v;
    return ok;
}

qint64 numeroOu(const QString &texto, qint64 padrao)
{
    qint64 v = 0;
    return numero(texto, &v) ? v : padrao;
}

// A register amount: the field's digits are cents.
kv::Decimal valorCentavos(const QString &campo)
{
    // The field's digits are cents: "1999" gives 19.99, and text that is not a number gives 0.
    qint64 v = 0;
    if (!numero(campo, &v))
        return kv::Decimal(0);
    return kv::Decimal(v).divide(kv::Decimal(100), 2);
}

QString soDigitos(const QString &texto)
{
    // Keeps only ASCII digits, so "123.456.789-00" becomes "12345678900".
    QString r;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// The version compared part by part at ".".
bool versaoAoMenos(const QString &versao, const QString &minima)
{
    // Missing parts count as zero: "01.00.02" against "01.00" compares 2 with 0 and passes, and
    // equal versions pass too.
    const QStringList a = versao.split(u'.');
    const QStringList b = minima.split(u'.');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = numeroOu(a.value(i), 0);
        const qint64 y = numeroOu(b.value(i), 0);
        if (x != y)
            return x > y;
    }
    return true;
}

QString centavos(const kv::Decimal &valor)
{
    // Rounds half away from zero to whole cents, so 1.005 gives "101" and -1.005 gives "-101".
    return QString::number(valor.multiply(kv::Decimal(100), 0, kv::Rounding::HalfAwayFromZero).toInt64());
}

} // namespace

// ---- Construction and activation ----

TRURoECFEscECF::TRURoECFEscECF(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
    , Protocolo(std::make_unique<TRURoECFEscECFProtocolo>(this))
    , m_componente(AOwner)
{
    if (TRURoDevice *d = Device())
        d->SetHandShake(hsDTR_DSR);
    PaginaDeCodigo = 1252;
    fpModeloStr = QStringLiteral("EscECF");
    Colunas = 48;
    MFD = true;
    Termica = true;
    IdentificaConsumidorRodape = true;
    CupomSubtotalizado = false;
    Informacoes.Clear();
}

TRURoECFEscECF::~TRURoECFEscECF()
{
    // Errors from deactivation are swallowed, so destruction never throws.
    try {
        Desativar();
    } catch (...) {
        // Going away never fails.
    }
}

void TRURoECFEscECF::Ativar()
{
    // An active driver keeps its cached values and protocol as they are.
    if (Ativo())
        return;
    // Cached printer data is cleared, so a different printer on the same port is read afresh.
    fsNumVersao.clear();
    fsPAF.clear();
    fsNumECF.clear();
    fsNumCRO.clear();
    fsNumLoja.clear();
    fsDataHoraSB = QDateTime();
    NomeFabricante.clear();
    fsSubModeloECF.clear();
    PortaSalva.clear();
    MFD = true;
    Termica = true;
    Colunas = 48;
    MaxLinhasRodape = 8;

    TRURoDevice *d = Device();
    // A hook device selects the library protocol and any other device the frame protocol; the
    // object is replaced only when the kind changes.
    const bool dll = d && d->DeviceType() == dtHook;
    if (Protocolo->EhDLL() != dll) {
        // The new object first: a library that does not load leaves the
        // old one in place.
        std::unique_ptr<TRURoECFEscECFProtocolo> novo;
        if (dll)
            novo = std::make_unique<TRURoECFEscECFProtocoloEpsonDLL>(this);
        else
            novo = std::make_unique<TRURoECFEscECFProtocolo>(this);
        Protocolo = std::move(novo);
    }
    m_ativo = false;
    Protocolo->Ativar();
    try {
        // Register 15|0 identifies the printer, and an empty answer means it did not start. Field
        // 0 is the maker, 1 the submodel, 4 the number, 11 and 12 the price and quantity decimals,
        // and 13 the version.
        if (RetornaInfoECF(QStringLiteral("15|0")).isEmpty())
            throw ERURoECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + ModeloStr());
        NomeFabricante = campo(0);
        fsSubModeloECF = campo(1);
        fsNumECF = campo(4);
        // Missing decimals default to 2 for price and 3 for quantity, and larger values are capped
        // at 3.
        fpDecimaisPreco = int(std::min<qint64>(numeroOu(campo(11), 2), 3));
        fpDecimaisQtd = int(std::min<qint64>(numeroOu(campo(12), 3), 3));
        fsNumVersao = campo(13);
        const QString pasta = PastaInformacoes.isEmpty() ? QCoreApplication::applicationDirPath() : PastaInformacoes;
        // The printer's number names the file: only its letters and digits.
        QString numero;
        // For example, "BE-0912" gives "BE0912". The name is cut to 20 characters and padded with
        // zeros to at least 3, so "7" names RURoECFEscECF007.txt.
        for (QChar ch : fsNumECF.trimmed())
            if ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'))
                numero += ch;
        ArqInformacoes = pasta + u'/' + QStringLiteral("RURoECFEscECF") + numero.left(20).rightJustified(3, u'0')
                         + QStringLiteral(".txt");
        if (EhBematech()) {
            if (MaxLinhasBuffer == 0)
                MaxLinhasBuffer = 5;
            // A Bematech from version 01.00.02 up gets 20 footer lines.
            if (versaoAoMenos(fsNumVersao, QStringLiteral("01.00.02")))
                MaxLinhasRodape = 20;
        } else if (EhEpson()) {
            PaginaDeCodigo = 850;
            Colunas = 57;
        } else if (EhDaruma()) {
            ControlePorta = false;
        }
        // Loading waits until here because the file name needs the printer's number and the check
        // needs its gross sales.
        CarregaInformacoes();
    } catch (...) {
        // Any failure deactivates, ignoring errors there, and throws the original error again.
        try {
            Desativar();
        } catch (...) {
        }
        throw;
    }
}

void TRURoECFEscECF::Desativar()
{
    // The library port is closed here too: the base's deactivation alone
    // would leave it open.
    if (Ativo() && Protocolo) {
        try {
            Protocolo->Desativar();
        } catch (...) {
            TRURoECFClass::Desativar();
            throw;
        }
        return;
    }
    TRURoECFClass::Desativar();
}

// ---- Bookkeeping ----

void TRURoECFEscECF::SalvaInformacoes(bool atualiza)
{
    // Gross sales are read again when asked or when absent, and a failed read does not stop the
    // save.
    if (atualiza || !Informacoes.FindFieldByName(QStringLiteral("VendaBruta"))) {
        try {
            Informacoes.AddField(QStringLiteral("VendaBruta"), centavos(VendaBruta()));
        } catch (const std::exception &) {
            // The gross sales are taken again at the next save.
        }
    }
    // Without a file name (before activation), the fields stay in memory only.
    if (ArqInformacoes.isEmpty())
        return;
    // The printer has done the command: a file that cannot be written is a
    // warning naming it; the next activation checks the file against the
    // printer's gross sales before using it.
    kv::GravaArquivoEstadoECF(*this, ArqInformacoes, [this] {
        // Through a temporary file renamed into place: a crash keeps the
        // previous content.
        QSaveFile f(ArqInformacoes);
        bool ok = f.open(QIODevice::WriteOnly | QIODevice::Text);
        if (ok) {
            QByteArray dados;
            // Each field is written as one Nome=value line in UTF-8; a short write or a failed
            // commit throws with the file's error text.
            for (int i = 0; i < Informacoes.Count(); ++i)
                dados += (Informacoes.Items(i).Nome + u'=' + Informacoes.Items(i).AsString).toUtf8() + '\n';
            ok = f.write(dados) == dados.size() && f.commit();
        }
        if (!ok)
            throw ERURoECFErro(f.errorString());
    });
}

void TRURoECFEscECF::CarregaInformacoes()
{
    try {
        QFile f(ArqInformacoes);
        if (!ArqInformacoes.isEmpty() && f.exists()) {
            // A file over 1 MiB, or one that will not open, counts as unreadable, and the catch
            // below clears the fields.
            if (f.size() > 1024 * 1024 || !f.open(QIODevice::ReadOnly | QIODevice::Text))
                throw ERURoECFErro(QStringLiteral("Arquivo de informações ilegível: ") + ArqInformacoes);
            Informacoes.Clear();
            const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
            for (const QString &linha : linhas) {
                // Lines with no = or that begin with one are skipped, and the value keeps any
                // later = signs.
                const qsizetype igual = linha.indexOf(u'=');
                if (igual > 0)
                    Informacoes.AddField(linha.left(igual), linha.mid(igual + 1));
            }
        }
        // Missing saved gross sales, or saved gross sales in cents that differ from the printer's,
        // drop every field.
        const TRURoInformacoesItem *vb = Informacoes.FindFieldByName(QStringLiteral("VendaBruta"));
        if (!vb)
            throw ERURoECFErro(QStringLiteral("VendaBruta"));
        const qint64 gravada = vb->AsCentavos();
        if (centavos(VendaBruta()).toLongLong() != gravada)
            Informacoes.Clear();
    } catch (const std::exception &) {
        Informacoes.Clear();
    }
}

void TRURoECFEscECF::guarda(const QStringList &nomes, int minimoCampos)
{
    // Stores fields 0..n-1 under the given names only when the answer has more than minimoCampos
    // fields; minimoCampos 3 needs at least four.
    if (Resposta.Params.size() <= minimoCampos)
        return;
    for (int i = 0; i < nomes.size(); ++i)
        Informacoes.AddField(nomes.at(i), campo(i));
}

// ---- Helpers ----

void TRURoECFEscECF::envia() { EnviaComando(QString()); }

int TRURoECFEscECF::campoInteiro(int i, int padrao) const { return int(numeroOu(campo(i), padrao)); }

kv::Decimal TRURoECFEscECF::campoValor(int i) const { return valorCentavos(campo(i)); }

QString TRURoECFEscECF::registro1(const QString &reg)
{
    // Reads the register and returns field 1 of its answer.
    RetornaInfoECF(reg);
    return campo(1);
}

kv::Decimal TRURoECFEscECF::valorRegistro(const QString &reg) { return valorCentavos(registro1(reg)); }

void TRURoECFEscECF::addConsumidor()
{
    // The document is sent as digits only, up to 14; the name up to 30 and the address up to 79
    // characters.
    Comando.AddParamString(soDigitos(Consumidor.Documento()).left(14));
    Comando.AddParamString(Consumidor.Nome().left(30));
    Comando.AddParamString(Consumidor.Endereco().left(79));
}

QString TRURoECFEscECF::NormalizaDescricao(const QString &texto)
{
    QString r;
    // Accents are decomposed and their marks dropped, so "Ação" becomes "Acao". Other characters
    // outside printable ASCII, except 8, 10 and 13, become spaces. The result is cut to 15
    // characters.
    for (QChar c : texto.normalized(QString::NormalizationForm_D)) {
        const ushort u = c.unicode();
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (u == 8 || u == 10 || u == 13 || (u >= 32 && u <= 126))
            r += c;
        else
            r += u' ';
    }
    return r.left(15);
}

QString TRURoECFEscECF::QuebraLinhas(const QString &texto, int maxLinhas)
{
    QString r = AjustaLinhasECF(texto, Colunas, maxLinhas);
    // A Bematech gets every line padded with spaces to Colunas; a final line feed is not counted
    // as an extra line.
    if (EhBematech()) {
        QStringList linhas = r.split(u'\n');
        const bool fimLF = r.endsWith(u'\n');
        if (fimLF)
            linhas.removeLast();
        for (QString &l : linhas)
            l = l.leftJustified(Colunas, u' ');
        r = linhas.join(u'\n') + (fimLF ? QStringLiteral("\n") : QString());
    }
    // A trailing LF is replaced by a NUL character.
    if (r.endsWith(u'\n')) {
        r.chop(1);
        r += QChar(0);
    }
    return r;
}

QString TRURoECFEscECF::AjustaQuebrasDeLinha(const QString &texto) const
{
    // Daruma, and Epson over frames, take the text as it is; the others get CR before each LF. An
    // LF right after ESC gets no CR, and on a Bematech the ESC itself is removed.
    if (EhDaruma() || (EhEpson() && !Protocolo->EhDLL()))
        return texto;
    QString r;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'\n') {
            if (i > 0 && texto.at(i - 1).unicode() == kESC) {
                if (EhBematech())
                    r.chop(1);
                r += c;
                continue;
            }
            r += u'\r';
        }
        r += c;
    }
    return r;
}

void TRURoECFEscECF::EnviaConsumidor()
{
    try {
        // Command 149 sends the consumer ahead of time; on failure Enviado stays false, so the
        // closing sends it.
        Comando.Limpar(149);
        addConsumidor();
        envia();
        Consumidor.SetEnviado(true);
    } catch (const std::exception &) {
        // The consumer goes with the closing text instead.
    }
}

// ---- Readers ----

QString TRURoECFEscECF::ModeloStr()
{
    return NomeFabricante.trimmed().isEmpty() ? QStringLiteral("EscECF") : NomeFabricante;
}

QDateTime TRURoECFEscECF::DataHora()
{
    // Register 9 is read as day 0-1, month 2-3, year 4-7, hour 8-9, minute 10-11 and second 12-13;
    // parts that do not parse give 0 and so an invalid date or time.
    const QString t = RetornaInfoECF(QStringLiteral("9"));
    const QDate d(int(numeroOu(t.mid(4, 4), 0)), int(numeroOu(t.mid(2, 2), 0)), int(numeroOu(t.mid(0, 2), 0)));
    const QTime h(int(numeroOu(t.mid(8, 2), 0)), int(numeroOu(t.mid(10, 2), 0)), int(numeroOu(t.mid(12, 2), 0)));
    return QDateTime(d, h);
}

QString TRURoECFEscECF::NumCupom()
{
    QString r;
    // Register 1|1 is read up to five times until field 0 is "1" and a second field exists; the
    // result is empty if that never happens.
    for (int i = 0; i < 5 && r.isEmpty(); ++i) {
        RetornaInfoECF(QStringLiteral("1|1"));
        if (Resposta.Params.size() >= 2 && campo(0) == QLatin1String("1"))
            r = campo(1);
    }
    return r;
}

QString TRURoECFEscECF::NumECF() { return fsNumECF; }
QString TRURoECFEscECF::NumVersao() { return fsNumVersao; }
QString TRURoECFEscECF::SubModeloECF() { return fsSubModeloECF; }
QString TRURoECFEscECF::PAF() { return fsPAF; }
QString TRURoECFEscECF::UsuarioAtual() { return QStringLiteral("1"); }
bool TRURoECFEscECF::PermiteISSQN() { return true; }

QString TRURoECFEscECF::NumLoja()
{
    // The store number is read once, from each maker's own register, and cached.
    if (fsNumLoja.isEmpty()) {
        if (EhBematech())
            fsNumLoja = registro1(QStringLiteral("99|5"));
        else if (EhEpson()) {
            RetornaInfoECF(QStringLiteral("99|15"));
            fsNumLoja = campo(9);
        } else if (EhDaruma())
            fsNumLoja = RetornaInfoECF(QStringLiteral("200|129"));
    }
    return fsNumLoja;
}

QString TRURoECFEscECF::NumSerie() { return RetornaInfoECF(QStringLiteral("15|4")); }
QString TRURoECFEscECF::CNPJ() { return RetornaInfoECF(QStringLiteral("15|8")); }
QString TRURoECFEscECF::IE() { return RetornaInfoECF(QStringLiteral("15|9")); }
QString TRURoECFEscECF::IM() { return RetornaInfoECF(QStringLiteral("15|10")); }

QString TRURoECFEscECF::Cliche()
{
    return RetornaInfoECF(QStringLiteral("15|15")) + QStringLiteral("\r\n") + RetornaInfoECF(QStringLiteral("15|16"))
           + QStringLiteral("\r\n") + RetornaInfoECF(QStringLiteral("15|17"));
}

QDateTime TRURoECFEscECF::DataHoraSB()
{
    // Read through the base once, then cached while valid.
    if (!fsDataHoraSB.isValid())
        fsDataHoraSB = TRURoECFClass::DataHoraSB();
    return fsDataHoraSB;
}

kv::Decimal TRURoECFEscECF::Subtotal()
{
    // SubTotal is kept in cents by guarda; a missing or unreadable field gives 0.
    const TRURoInformacoesItem *i = Informacoes.FindFieldByName(QStringLiteral("SubTotal"));
    try {
        return i ? kv::Decimal(i->AsCentavos()).divide(kv::Decimal(100), 2) : kv::Decimal(0);
    } catch (const std::exception &) {
        return kv::Decimal(0);
    }
}

kv::Decimal TRURoECFEscECF::TotalPago()
{
    const auto le = [this](const char *nome, kv::Decimal padrao) {
        const TRURoInformacoesItem *i = Informacoes.FindFieldByName(QString::fromLatin1(nome));
        try {
            return i ? kv::Decimal(i->AsCentavos()).divide(kv::Decimal(100), 2) : padrao;
        } catch (const std::exception &) {
            return padrao;
        }
    };
    // A stored TotalPago wins. Otherwise the amount paid is the subtotal minus the amount still
    // due, so a subtotal of 50.00 with 20.00 due gives 30.00, and nothing due gives 0.
    const kv::Decimal pago = le("TotalPago", kv::Decimal(-1));
    if (pago >= kv::Decimal(0))
        return pago;
    const kv::Decimal aPagar = le("TotalAPagar", kv::Decimal(0));
    return aPagar > kv::Decimal(0) ? Subtotal() - aPagar : kv::Decimal(0);
}

QString TRURoECFEscECF::NumReducoesZRestantes() { return registro1(QStringLiteral("1|15")); }

QDateTime TRURoECFEscECF::DataMovimento()
{
    // In register 8, field 0 is the movement date as ddMMyyyy and field 2 the initial COO.
    RetornaInfoECF(QStringLiteral("8"));
    const QDate d = QDate::fromString(campo(0), QStringLiteral("ddMMyyyy"));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QString TRURoECFEscECF::NumCOOInicial()
{
    RetornaInfoECF(QStringLiteral("8"));
    return campo(2);
}

QString TRURoECFEscECF::NumCRO()
{
    // CRO is read once and cached until the next activation.
    if (fsNumCRO.isEmpty())
        fsNumCRO = registro1(QStringLiteral("1|3"));
    return fsNumCRO;
}

QString TRURoECFEscECF::NumGNF() { return registro1(QStringLiteral("1|2")); }
QString TRURoECFEscECF::NumCRZ() { return registro1(QStringLiteral("1|4")); }
QString TRURoECFEscECF::NumCCF() { return registro1(QStringLiteral("1|5")); }
QString TRURoECFEscECF::NumCFD() { return registro1(QStringLiteral("1|7")); }
QString TRURoECFEscECF::NumCDC() { return registro1(QStringLiteral("1|8")); }
QString TRURoECFEscECF::NumGRG() { return registro1(QStringLiteral("1|9")); }
QString TRURoECFEscECF::NumGNFC() { return registro1(QStringLiteral("1|10")); }
QString TRURoECFEscECF::NumCFC() { return registro1(QStringLiteral("1|11")); }
QString TRURoECFEscECF::NumNCN() { return registro1(QStringLiteral("1|14")); }

kv::Decimal TRURoECFEscECF::GrandeTotal() { return valorRegistro(QStringLiteral("4|1")); }
kv::Decimal TRURoECFEscECF::VendaBruta() { return valorRegistro(QStringLiteral("4|2")); }
kv::Decimal TRURoECFEscECF::TotalCancelamentos() { return valorRegistro(QStringLiteral("4|3")); }
kv::Decimal TRURoECFEscECF::TotalDescontos() { return valorRegistro(QStringLiteral("4|4")); }
kv::Decimal TRURoECFEscECF::TotalCancelamentosISSQN() { return valorRegistro(QStringLiteral("4|5")); }
kv::Decimal TRURoECFEscECF::TotalDescontosISSQN() { return valorRegistro(QStringLiteral("4|6")); }
kv::Decimal TRURoECFEscECF::TotalAcrescimos() { return valorRegistro(QStringLiteral("4|8")); }
kv::Decimal TRURoECFEscECF::TotalAcrescimosISSQN() { return valorRegistro(QStringLiteral("4|9")); }
kv::Decimal TRURoECFEscECF::TotalTroco() { return valorRegistro(QStringLiteral("7|21")); }

kv::Decimal TRURoECFEscECF::TotalSubstituicaoTributaria()
{
    // The non-taxed totalizers are read again on each call, then summed by the prefix of their
    // index.
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("F"));
}
kv::Decimal TRURoECFEscECF::TotalNaoTributado()
{
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("N"));
}
kv::Decimal TRURoECFEscECF::TotalIsencao()
{
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("I"));
}
kv::Decimal TRURoECFEscECF::TotalSubstituicaoTributariaISSQN()
{
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("FS"));
}
kv::Decimal TRURoECFEscECF::TotalNaoTributadoISSQN()
{
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("NS"));
}
kv::Decimal TRURoECFEscECF::TotalIsencaoISSQN()
{
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadoresNaoTributados(QStringLiteral("IS"));
}

int TRURoECFEscECF::NumUltimoItem()
{
    // An Epson gives its last item number from register 99|03; the others use the saved
    // NumUltItem, or 0.
    if (EhEpson()) {
        RetornaInfoECF(QStringLiteral("99|03"));
        return campoInteiro(0, 0);
    }
    const TRURoInformacoesItem *i = Informacoes.FindFieldByName(QStringLiteral("NumUltItem"));
    if (!i)
        return 0;
    try {
        return int(i->AsInteger());
    } catch (const std::exception &) {
        return 0;
    }
}

TRURoECFEstado TRURoECFEscECF::Estado()
{
    if (!Ativo()) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    TRURoECFEstado e = estDesconhecido;
    // State codes of 16|5: 0 free, 10 sale, 11-13 and 21-23 payment, 20 non-fiscal, 30-32 report;
    // any other code, or text that does not parse (-1), is unknown.
    const qint64 v = numeroOu(RetornaInfoECF(QStringLiteral("16|5")), -1);
    if (v == 0)
        e = estLivre;
    else if (v == 10)
        e = estVenda;
    else if ((v >= 11 && v <= 13) || (v >= 21 && v <= 23))
        e = estPagamento;
    else if (v == 20)
        e = estNaoFiscal;
    else if (v >= 30 && v <= 32)
        e = estRelatorio;

    if (EhDaruma() && e == estLivre) {
        // Daruma flags from the same answer: bit 0x10 means blocked and 0x20 means a Z is
        // required.
        const quint8 s = Resposta.RET.Sinalizadores;
        if (s & 0x10) {
            fpEstado = estBloqueada;
            return fpEstado;
        }
        if (s & 0x20) {
            fpEstado = estRequerZ;
            return fpEstado;
        }
    }
    if (e == estVenda && CupomSubtotalizado)
        e = estPagamento;
    // A 16|4 value of 3 marks an unknown or free printer as blocked.
    if (e == estDesconhecido || e == estLivre) {
        if (numeroOu(RetornaInfoECF(QStringLiteral("16|4")), 0) == 3)
            e = estBloqueada;
    }
    if (e == estLivre || e == estBloqueada) {
        // A field 1 of register 8 equal to 2 means a Z is due; on a Bematech, bit 0x08 of 99|10
        // turns that into blocked. An Epson blocked with 0 needs a Z when field 11 of 99|21 is
        // "S". Other makers blocked with 0 or 1, and an Epson blocked with 1, count as free.
        RetornaInfoECF(QStringLiteral("8"));
        const qint64 b = numeroOu(campo(1), 0);
        if (b == 2) {
            e = estRequerZ;
            if (EhBematech()) {
                RetornaInfoECF(QStringLiteral("99|10"));
                if (numeroOu(campo(0), 0) & 0x08)
                    e = estBloqueada;
            }
        } else if (e == estBloqueada && b == 0 && EhEpson()) {
            RetornaInfoECF(QStringLiteral("99|21"));
            if (Resposta.Params.size() > 11 && campo(11) == QLatin1String("S"))
                e = estRequerZ;
        } else if (e == estBloqueada && (b == 0 || b == 1)) {
            e = estLivre;
        }
    }
    fpEstado = e;
    return fpEstado;
}

bool TRURoECFEscECF::GavetaAberta() { return RetornaInfoECF(QStringLiteral("16|1")) == QLatin1String("1"); }
// Compares text, so "1" or "2" is true and "0" or an empty answer is false.
bool TRURoECFEscECF::PoucoPapel() { return RetornaInfoECF(QStringLiteral("16|2")) > QLatin1String("0"); }
bool TRURoECFEscECF::HorarioVerao()
{
    return RetornaInfoECF(QStringLiteral("9")).right(1).toUpper() == QLatin1String("V");
}

quint8 TRURoECFEscECF::TipoUltimoDocumento()
{
    if (!EhEpson())
        return TRURoECFClass::TipoUltimoDocumento();
    // Epson document codes are mapped to the base's document types, and any code not listed gives
    // 19.
    RetornaInfoECF(QStringLiteral("99|09"));
    switch (campoInteiro(0, -1)) {
    case 1: return 2;
    case 2: return 0;
    case 3: return 1;
    case 5: return 17;
    case 22: return 4;
    case 23: return 5;
    case 24: return 11;
    case 25: return 12;
    case 26: return 15;
    case 27: return 6;
    case 28: return 10;
    case 29: return 16;
    default: return 19;
    }
}

// ---- Coupon ----

void TRURoECFEscECF::AbreCupom()
{
    Comando.Limpar(1);
    addConsumidor();
    envia();
    // The fields are cleared only after the printer accepts the opening, so a refused opening
    // keeps the previous coupon's data.
    Informacoes.Clear();
    guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta"), QStringLiteral("NumSerie")},
           3);
    Consumidor.SetEnviado(true);
    CupomSubtotalizado = false;
    SalvaInformacoes();
}

void TRURoECFEscECF::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                               const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                               const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                               const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int)
{
    QString unid;
    // The unit keeps only ASCII letters and digits, cut to three.
    for (QChar c : unidade)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            unid += c;
    Comando.Limpar(2);
    // The code is cut to 14 characters and padded with leading zeros to at least 3, so "1" is sent
    // as "001".
    Comando.AddParamString(codigo.left(14).rightJustified(3, u'0'));
    Comando.AddParamString(descricao.left(233));
    Comando.AddParamString(aliquotaICMS);
    Comando.AddParamString(unid.left(3).trimmed());
    // Quantity and price each go as a number with the driver's decimals, followed by that decimal
    // count.
    Comando.AddParamDouble(DecimaisQtd(), qtd);
    Comando.AddParamInteger(DecimaisQtd());
    Comando.AddParamDouble(DecimaisPreco(), valorUnitario);
    Comando.AddParamInteger(DecimaisPreco());
    // "A" is sent when ArredondaItemMFD is set, otherwise "T".
    Comando.AddParamString(ArredondaItemMFD ? QStringLiteral("A") : QStringLiteral("T"));
    envia();
    guarda({QStringLiteral("NumUltItem"), QStringLiteral("TotalItem"), QStringLiteral("SubTotal")}, 2);
    CupomSubtotalizado = false;
    // true makes the save read gross sales again.
    SalvaInformacoes(true);
    if (valorDescontoAcrescimo > kv::Decimal(0))
        DescontoAcrescimoItemAnterior(valorDescontoAcrescimo, descontoAcrescimo, tipoDescontoAcrescimo, 0);
}

void TRURoECFEscECF::DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo,
                                                   const QString &descontoAcrescimo,
                                                   const QString &tipoDescontoAcrescimo, int numItem)
{
    Comando.Limpar(27);
    // 0 means discount and 1 surcharge; then 0 means percent and 1 value.
    Comando.AddParamInteger(descontoAcrescimo == QLatin1String("D") ? 0 : 1);
    Comando.AddParamInteger(tipoDescontoAcrescimo == QLatin1String("%") ? 0 : 1);
    Comando.AddParamDouble(2, valorDescontoAcrescimo);
    Comando.AddParamInteger(numItem);
    envia();
    guarda({QStringLiteral("TotalItem"), QStringLiteral("SubTotal")}, 1);
    SalvaInformacoes();
}

void TRURoECFEscECF::CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto)
{
    Comando.Limpar(28);
    Comando.AddParamInteger(tipoAcrescimoDesconto == QLatin1String("D") ? 0 : 1);
    Comando.AddParamInteger(numItem);
    envia();
    guarda({QStringLiteral("TotalItem"), QStringLiteral("SubTotal")}, 1);
    SalvaInformacoes();
}

void TRURoECFEscECF::SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &)
{
    // A zero amount sends nothing but still marks the coupon subtotalized. A negative amount is a
    // discount (0) and a positive one a surcharge (1), sent as its absolute value.
    if (!descontoAcrescimo.isZero()) {
        Comando.Limpar(29);
        Comando.AddParamInteger(descontoAcrescimo < kv::Decimal(0) ? 0 : 1);
        Comando.AddParamInteger(1);
        Comando.AddParamDouble(2, descontoAcrescimo.abs());
        envia();
        guarda({QStringLiteral("SubTotal")}, 0);
        SalvaInformacoes();
    }
    CupomSubtotalizado = true;
}

void TRURoECFEscECF::CancelaDescontoAcrescimoSubTotal(QChar tipoAcrescimoDesconto)
{
    Comando.Limpar(30);
    Comando.AddParamInteger(tipoAcrescimoDesconto.toUpper() == u'D' ? 0 : 1);
    envia();
    guarda({QStringLiteral("SubTotal")}, 0);
    SalvaInformacoes();
}

void TRURoECFEscECF::EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor,
                                     const QString &observacao, bool, int codMeioPagamento)
{
    // A means outside 1-7 is sent as 7, while the stored payment keeps the value given.
    const int meio = codMeioPagamento >= 1 && codMeioPagamento <= 7 ? codMeioPagamento : 7;
    Comando.Limpar(4);
    Comando.AddParamString(codFormaPagto);
    Comando.AddParamDouble(2, valor);
    Comando.AddParamInteger(1);
    Comando.AddParamString(observacao.left(84));
    Comando.AddParamInteger(meio);
    envia();

    // Payments are numbered from 1 after NumPagtos, and TotalPago adds cents, so 10.00 then 5.50
    // store 1000 then 1550.
    qint64 n = 1;
    qint64 anterior = 0;
    if (const TRURoInformacoesItem *i = Informacoes.FindFieldByName(QStringLiteral("NumPagtos")))
        n = numeroOu(i->AsString, 0) + 1;
    if (const TRURoInformacoesItem *i = Informacoes.FindFieldByName(QStringLiteral("TotalPago"))) {
        try {
            anterior = i->AsCentavos();
        } catch (const std::exception &) {
            anterior = 0;
        }
    }
    Informacoes.AddField(QStringLiteral("NumPagtos"), QString::number(n));
    // Each payment is kept as form|value|means; AbreCupomVinculado finds it by form and value.
    Informacoes.AddField(QStringLiteral("Pagto") + QString::number(n),
                         codFormaPagto + u'|' + valor.toString() + u'|' + QString::number(codMeioPagamento));
    Informacoes.AddField(QStringLiteral("TotalAPagar"),
                         Resposta.Params.isEmpty() ? QStringLiteral("000") : campo(0));
    Informacoes.AddField(QStringLiteral("TotalPago"),
                         QString::number(anterior + centavos(valor).toLongLong()));
    SalvaInformacoes();
}

void TRURoECFEscECF::EstornaPagamento(const QString &codFormaPagtoEstornar, const QString &codFormaPagtoEfetivar,
                                      const kv::Decimal &valor, const QString &observacao)
{
    Comando.Limpar(19);
    Comando.AddParamString(codFormaPagtoEstornar);
    Comando.AddParamString(codFormaPagtoEfetivar);
    Comando.AddParamDouble(2, valor);
    Comando.AddParamInteger(1);
    Comando.AddParamString(observacao.left(84));
    envia();
    guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta"), QStringLiteral("NumSerie")},
           3);
    SalvaInformacoes();
}

void TRURoECFEscECF::FechaCupom(const QString &observacao, int)
{
    // A consumer assigned but not yet sent goes out before the closing command.
    if (Consumidor.Atribuido() && !Consumidor.Enviado())
        EnviaConsumidor();
    Comando.Limpar(5);
    Comando.AddParamInteger(0);
    Comando.AddParamInteger(1);
    Comando.AddParamString(AjustaQuebrasDeLinha(observacao));
    envia();
    guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta")}, 2);
    CupomSubtotalizado = false;
    SalvaInformacoes();
}

void TRURoECFEscECF::CancelaItemVendido(int numItem)
{
    Comando.Limpar(3);
    Comando.AddParamInteger(numItem);
    envia();
    guarda({QStringLiteral("SubTotal")}, 0);
    SalvaInformacoes();
}

void TRURoECFEscECF::CancelaItemNaoFiscal(int numItem) { CancelaItemVendido(numItem); }

void TRURoECFEscECF::CancelaItemVendidoParcial(int numItem, const kv::Decimal &quantidade)
{
    Comando.Limpar(151);
    Comando.AddParamInteger(numItem);
    Comando.AddParamDouble(3, quantidade);
    envia();
    guarda({QStringLiteral("TotalItem"), QStringLiteral("SubTotal")}, 1);
    SalvaInformacoes();
}

int TRURoECFEscECF::EstornaCCDs(int coo, bool avancando)
{
    // Reverses linked coupons one COO at a time with command 13 and a report closing, moving up or
    // down, until one fails. A failure on the first throws; later failures return the count. From
    // 120 going down, with 120 and 119 reversed and 118 refused, it returns 2.
    int contador = 0;
    for (;;) {
        try {
            Comando.Limpar(13);
            Comando.AddParamInteger(coo);
            addConsumidor();
            envia();
            Informacoes.Clear();
            guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta"),
                    QStringLiteral("NumSerie"), QStringLiteral("SeqPagto"), QStringLiteral("NumParcela")},
                   5);
            FechaRelatorio();
        } catch (const std::exception &) {
            if (contador == 0)
                throw;
            return contador;
        }
        ++contador;
        coo += avancando ? 1 : -1;
    }
}

int TRURoECFEscECF::EstornaCCD(bool)
{
    // Starts at the last COO and goes backwards.
    EstornaCCDs(int(numeroOu(NumCupom(), 0)), false);
    Consumidor.SetEnviado(true);
    CupomSubtotalizado = false;
    return 0;
}

void TRURoECFEscECF::CancelaCupom(int numCOOCancelar)
{
    // The fields are cleared before anything is sent, whatever the outcome.
    Informacoes.Clear();
    const TRURoECFEstado e = Estado();
    if (e == estVenda || e == estPagamento || e == estNaoFiscal) {
        Comando.Limpar(31);
        try {
            envia();
        } catch (const std::exception &) {
            // Only a subtotalized coupon refused with category 11 is retried. The flag is cleared
            // first, so the retry cannot take this path again.
            if (!(CupomSubtotalizado && Resposta.CAT == 11))
                throw;
            CupomSubtotalizado = false;
            CancelaCupom(0);
            return;
        }
    } else if (e == estRelatorio) {
        FechaRelatorio();
    } else {
        // With no document open, the last COO is cancelled unless another one is given. When the
        // last document is of type 6, linked coupons are reversed first and the target moves back
        // by their count, so COO 200 with two reversed targets 198.
        const int c = int(numeroOu(NumCupom(), 0));
        int coo = numCOOCancelar;
        int r = 0;
        if (coo == 0 || coo == c) {
            if (TipoUltimoDocumento() == 6) {
                r = EstornaCCDs(c, false);
                coo = c - r;
            } else {
                coo = c;
            }
        }
        Comando.Limpar(7);
        Comando.AddParamInteger(coo);
        try {
            envia();
        } catch (const std::exception &) {
            const int cat = Resposta.CAT;
            const int mot = Resposta.RET.Motivo;
            // One category and reason pair reverses linked coupons after the target, going up from
            // coo+1. The pairs in cc reverse them from coo downwards and move the target back. A
            // failed or empty reversal gives the original error, or a fixed message in the
            // Bematech case.
            const bool a = (cat == 5 && mot == 10) || (EhEpson() && cat == 16 && mot == 21);
            const bool b = EhBematech() && cat == 2 && mot == 2;
            const bool cc = !a && (b || (EhEpson() && cat == 16 && mot == 18) || (EhDaruma() && cat == 16 && mot == 146));
            const std::exception_ptr primeiro = std::current_exception();
            if (cc || a) {
                r = 0;
                try {
                    if (cc) {
                        r = EstornaCCDs(coo, false);
                        coo -= r;
                    } else {
                        r = EstornaCCDs(coo + 1, true);
                    }
                } catch (const std::exception &) {
                    r = 0;
                }
            }
            if (r <= 0) {
                if (b)
                    throw ERURoECFErro(QStringLiteral("Cancelamento não permitido"));
                std::rethrow_exception(primeiro);
            }
            // After reversing, the cancel is tried again with the adjusted COO.
            CancelaCupom(coo);
            return;
        }
    }
    CupomSubtotalizado = false;
    SalvaInformacoes();
}

// ---- Non-fiscal receipts ----

void TRURoECFEscECF::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    // A consumer is assigned only when a document is given, and it is cleared after being put into
    // the command.
    if (!cpfCnpj.trimmed().isEmpty())
        Consumidor.AtribuiConsumidor(cpfCnpj, nome, endereco);
    Comando.Limpar(16);
    addConsumidor();
    Consumidor.Zera();
    envia();
    Informacoes.Clear();
    guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta"), QStringLiteral("NumSerie")},
           3);
    CupomSubtotalizado = false;
    SalvaInformacoes();
}

void TRURoECFEscECF::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &)
{
    Comando.Limpar(17);
    Comando.AddParamString(codCNF);
    Comando.AddParamDouble(2, valor);
    envia();
    guarda({QStringLiteral("NumUltItem"), QStringLiteral("SubTotal")}, 1);
    CupomSubtotalizado = false;
    SalvaInformacoes(true);
}

void TRURoECFEscECF::FechaNaoFiscal(const QString &observacao, int)
{
    if (Consumidor.Atribuido() && !Consumidor.Enviado())
        EnviaConsumidor();
    Comando.Limpar(18);
    Comando.AddParamInteger(1);
    // The observation is wrapped to at most 8 lines.
    Comando.AddParamString(QuebraLinhas(observacao, 8));
    envia();
    guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta")}, 2);
    CupomSubtotalizado = false;
    SalvaInformacoes();
}

void TRURoECFEscECF::Sangria(const kv::Decimal &valor, const QString &obs, const QString &, const QString &, int)
{
    Comando.Limpar(23);
    // Command 23 takes 2 for a withdrawal and 1 for a supply.
    Comando.AddParamInteger(2);
    Comando.AddParamDouble(2, valor);
    Comando.AddParamString(QuebraLinhas(obs, 8));
    envia();
    Informacoes.Clear();
    guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta"), QStringLiteral("NumSerie")},
           3);
    SalvaInformacoes();
}

void TRURoECFEscECF::Suprimento(const kv::Decimal &valor, const QString &obs, const QString &, const QString &, int)
{
    Comando.Limpar(23);
    Comando.AddParamInteger(1);
    Comando.AddParamDouble(2, valor);
    Comando.AddParamString(QuebraLinhas(obs, 8));
    envia();
    Informacoes.Clear();
    guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta"), QStringLiteral("NumSerie")},
           3);
    SalvaInformacoes();
}

// ---- Reports, linked coupons, paper and readings ----

void TRURoECFEscECF::AbreGaveta()
{
    Comando.Limpar(6);
    envia();
}

void TRURoECFEscECF::LeituraX()
{
    Comando.Limpar(20);
    Comando.AddParamInteger(0);
    envia();
}

void TRURoECFEscECF::LeituraXSerial(QStringList &linhas)
{
    Comando.Limpar(20);
    Comando.AddParamInteger(1);
    envia();
    linhas.clear();
    QString texto = Resposta.Params.join(QString());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas = texto.split(u'\n');
}

void TRURoECFEscECF::ReducaoZ(const QDateTime &dataHora) { reducaoZ(dataHora, 0, false); }

void TRURoECFEscECF::reducaoZ(const QDateTime &dataHora, int semData, bool cancelouDocumento)
{
    // No date is sent when it is invalid, at epoch zero, or exactly 30/12/1899 at midnight.
    const bool comData = dataHora.isValid() && dataHora.toMSecsSinceEpoch() != 0
                         && dataHora != QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    Comando.Limpar(21);
    if (comData) {
        Comando.AddParamDateTime(u'D', dataHora);
        Comando.AddParamDateTime(u'H', dataHora);
    } else {
        Comando.AddParamString(QString());
        Comando.AddParamString(QString());
    }
    Comando.AddParamInteger(0);
    // The reduction gets at least 120 as its command timeout.
    Comando.TimeOut = std::max(TimeOut(), 120);
    try {
        envia();
    } catch (const std::exception &) {
        const int cat = Resposta.CAT;
        const int mot = Resposta.RET.Motivo;
        // Refused for its clock: once more without date and time; a printer
        // refusing that too gets the error.
        if ((cat == 13 || cat == 16) && mot == 3 && semData < MaxRepeticoesZSemData) {
            reducaoZ(QDateTime(), semData + 1, cancelouDocumento);
            return;
        }
        // A document still open: cancelled, then the reduction once more.
        if (cat == 5 && mot == 1 && !cancelouDocumento) {
            Comando.Limpar(31);
            envia();
            reducaoZ(dataHora, semData, true);
            return;
        }
        throw;
    }
    // A pause follows the reduction, then the fields are reset and saved with fresh gross sales.
    dormir(800);
    Informacoes.Clear();
    SalvaInformacoes(true);
}

void TRURoECFEscECF::AbreRelatorioGerencial(int indice)
{
    Comando.Limpar(12);
    // An index below 1 opens report 1.
    Comando.AddParamInteger(std::max(indice, 1));
    envia();
    Informacoes.Clear();
    guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta"), QStringLiteral("NumSerie")},
           3);
    SalvaInformacoes();
}

void TRURoECFEscECF::textoRelatorio(const QString &texto)
{
    QString t = texto;
    // ESC CR and ESC LF are swapped for placeholders so wrapping cannot split or change them, then
    // put back.
    const QString escCR = QString(QChar(kESC)) + u'\r';
    const QString escLF = QString(QChar(kESC)) + u'\n';
    const QString marcaCR = QString(QChar(kESC)) + QChar(0xD5);
    const QString marcaLF = QString(QChar(kESC)) + QChar(0xD2);
    t.replace(escCR, marcaCR);
    t.replace(escLF, marcaLF);
    t = QuebraLinhas(t, 0);
    t.replace(marcaCR, escCR);
    t.replace(marcaLF, escLF);
    t = AjustaQuebrasDeLinha(t);

    // Sent in pieces of at most 512 characters, each cut after the last LF in the first 512.
    // Without an LF the cut is at a whole number of lines, so 48 columns give 480.
    while (!t.isEmpty()) {
        qsizetype n = t.size();
        if (n > 512) {
            n = t.left(512).lastIndexOf(u'\n') + 1;
            if (n <= 0)
                n = Colunas * (512 / Colunas);
        }
        QString peca = t.left(n);
        // A full 512-character piece ending in LF does not send that LF, though it is still
        // consumed.
        if (peca.size() == 512 && peca.endsWith(u'\n'))
            peca.chop(1);
        Comando.Limpar(9);
        Comando.AddParamString(peca);
        // The timeout is one unit per four lines of the piece.
        Comando.TimeOut = int(peca.count(u'\n') / 4);
        envia();
        // A piece exactly one line wide with no LF of its own also consumes the LF that follows
        // it.
        if (n == Colunas && !peca.endsWith(u'\n') && n < t.size() && t.at(n) == u'\n')
            ++n;
        t = t.mid(n);
    }
}

void TRURoECFEscECF::LinhaRelatorioGerencial(const QString &linha, int) { textoRelatorio(linha); }
void TRURoECFEscECF::LinhaCupomVinculado(const QString &linha) { LinhaRelatorioGerencial(linha, 0); }

void TRURoECFEscECF::AbreCupomVinculado(const QString &, const QString &codFormaPagto, const QString &,
                                        const kv::Decimal &valor)
{
    // s is the payment's sequence. With more than one payment, the walk counts earlier payments
    // (on an Epson only those whose form allows linked coupons) and stops at the first with the
    // same form and value, or any value when valor is 0 or less. That entry is marked with *, so a
    // later call no longer matches it and picks the next equal payment.
    int s = 1;
    int i = 1;
    QString entrada;
    try {
        const qint64 pagtos = numeroOu(Informacoes.Valor(QStringLiteral("NumPagtos")), 0);
        if (pagtos > 1) {
            for (i = 1; i <= pagtos; ++i) {
                entrada = Informacoes.Valor(QStringLiteral("Pagto") + QString::number(i));
                const QStringList partes = entrada.split(u'|');
                const QString forma = partes.value(0);
                kv::Decimal v;
                const bool valorIgual = valor <= kv::Decimal(0)
                                        || (kv::Decimal::tryParse(partes.value(1), &v) && v == valor);
                if (forma == codFormaPagto && valorIgual) {
                    entrada = u'*' + entrada;
                    break;
                }
                if (EhEpson()) {
                    QString f = forma;
                    if (f.startsWith(u'*'))
                        f = f.mid(1);
                    TRURoECFFormaPagamento *fpg = AchaFPGIndice(f);
                    if (fpg && fpg->PermiteVinculado)
                        ++s;
                } else {
                    ++s;
                }
            }
        }
    } catch (const std::exception &) {
        // The sequence stays where the walk reached.
    }
    Comando.Limpar(8);
    Comando.AddParamInteger(s);
    Comando.AddParamString(codFormaPagto);
    Comando.AddParamInteger(1);
    Comando.AddParamInteger(1);
    addConsumidor();
    envia();
    // The marked entry and the document data are saved only when the answer has more than six
    // fields.
    if (Resposta.Params.size() > 6) {
        Informacoes.AddField(QStringLiteral("Pagto") + QString::number(i), entrada);
        guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta"),
                QStringLiteral("NumSerie"), QStringLiteral("SeqPagto"), QStringLiteral("NumParcela"),
                QStringLiteral("NumParcelaFalta")},
               6);
    }
    Consumidor.SetEnviado(true);
    CupomSubtotalizado = false;
    SalvaInformacoes();
}

void TRURoECFEscECF::SegundaViaVinculado()
{
    Comando.Limpar(14);
    envia();
}

void TRURoECFEscECF::ReimpressaoVinculado()
{
    Comando.Limpar(15);
    envia();
}

void TRURoECFEscECF::FechaRelatorio()
{
    Comando.Limpar(10);
    Comando.AddParamInteger(1);
    envia();
    guarda({QStringLiteral("COO"), QStringLiteral("DataHora"), QStringLiteral("VendaBruta")}, 2);
    CupomSubtotalizado = false;
    SalvaInformacoes();
}

void TRURoECFEscECF::CortaPapel(bool)
{
    Comando.Limpar(11);
    envia();
    dormir(100);
}

void TRURoECFEscECF::MudaHorarioVerao(bool eHorarioVerao)
{
    Comando.Limpar(80);
    Comando.AddParamInteger(eHorarioVerao ? 1 : 0);
    envia();
}

void TRURoECFEscECF::MudaHorarioVerao() { MudaHorarioVerao(!HorarioVerao()); }

void TRURoECFEscECF::IdentificaOperador(const QString &nomeOperador)
{
    const QString nome = nomeOperador.left(20);
    // The current operator is read from each maker's own register, and command 154 is skipped when
    // the name already matches; a failed read forces sending.
    QString atual;
    try {
        if (EhBematech()) {
            RetornaInfoECF(QStringLiteral("99|05"));
            atual = campo(2);
        } else if (EhDaruma()) {
            atual = RetornaInfoECF(QStringLiteral("130"));
        } else if (EhEpson()) {
            atual = RetornaInfoECF(QStringLiteral("99|17"));
        }
    } catch (const std::exception &) {
        atual.clear();
    }
    if (atual == nome)
        return;
    Comando.Limpar(154);
    Comando.AddParamString(nome);
    envia();
}

void TRURoECFEscECF::IdentificaPAF(const QString &nomeVersao, const QString &md5)
{
    // The hash is padded or cut to Colunas, a Bematech adds a space, the version follows, and the
    // whole is cut to 84 characters.
    QString texto = md5.leftJustified(Colunas, u' ', true);
    if (EhBematech())
        texto += u' ';
    texto = (texto + nomeVersao).left(84);
    Comando.Limpar(24);
    Comando.AddParamString(texto);
    envia();
    fsPAF = texto;
}

QString TRURoECFEscECF::TraduzirTag(const QString &tag)
{
    if (EhEpson())
        return TraduzirTagEpson(tag, this);
    if (EhBematech())
        return TRURoECFBematech::TagFormatacaoBematech(tag);
    if (EhDaruma())
        return TRURoECFDaruma::TagParaComando(tag);
    return TRURoECFClass::TraduzirTag(tag);
}

QString TRURoECFEscECF::TraduzirTagBloco(const QString &tag, const QString &conteudo)
{
    TRURoECFConfigBarras config;
    if (const TRURoECF *componente = TRURoECF::GetECFComponente(this))
        config = componente->ConfigBarras;
    QString r;
    if (EhEpson())
        r = TraduzirTagBlocoEpson(tag, conteudo, this);
    else if (EhBematech())
        r = TRURoECFBematech::TagBlocoBematech(tag, conteudo, config.LarguraLinha, config.Altura, config.Margem,
                                               config.MostrarCodigo, true, 0);
    else if (EhDaruma())
        r = TRURoECFDaruma::TraduzBlocoBarras(tag, conteudo, config, true);
    else
        r = TRURoECFClass::TraduzirTagBloco(tag, conteudo);
    if (EhDaruma())
        return r;
    // Except on Daruma, each NUL and LF, and on Epson each CR, gets an ESC before it, so
    // AjustaQuebrasDeLinha and QuebraLinhas leave them as they are.
    const QChar esc(kESC);
    QString s;
    for (QChar c : r) {
        if (c.unicode() == 0 || c == u'\n' || (EhEpson() && c == u'\r'))
            s += esc;
        s += c;
    }
    return s;
}

// ---- Tables ----

namespace {

// A table filled after its register was read; an error while adding frees
// the list so that it is loaded again on the next use.
template <typename Lista, typename Preenche>
void preencheTabela(std::unique_ptr<Lista> &lista, Preenche preenche)
{
    // A failure while filling frees the whole list, so it is loaded again on its next use rather
    // than left half full.
    try {
        preenche();
    } catch (...) {
        lista.reset();
        throw;
    }
}

} // namespace

void TRURoECFEscECF::CarregaAliquotas()
{
    // An Epson refusing register 5 with category 2 and reason 1 is taken as an empty table; other
    // errors are thrown.
    bool semTabela = false;
    try {
        RetornaInfoECF(QStringLiteral("5"));
    } catch (const std::exception &) {
        if (!(EhEpson() && Resposta.CAT == 2 && Resposta.RET.Motivo == 1))
            throw;
        semTabela = true;
    }
    const QStringList p = semTabela ? QStringList() : Resposta.Params;
    TRURoECFClass::CarregaAliquotas();
    preencheTabela(fpAliquotas, [&] {
        // Groups of four: index, kind, rate in hundredths and total in cents. "01", "T", "1800",
        // "12345" give index T01, 18.00% and 123.45. Sequencia follows group order and is set
        // after Add.
        for (qsizetype g = 0; g + 3 < p.size(); g += 4) {
            auto a = std::make_unique<TRURoECFAliquota>();
            a->SetTipo(p.at(g + 1).isEmpty() ? u' ' : p.at(g + 1).at(0));
            a->Indice = QString(a->Tipo()) + p.at(g);
            a->Aliquota = kv::Decimal(numeroOu(soDigitos(p.at(g + 2)), 0)).divide(kv::Decimal(100), 2);
            a->Total = valorCentavos(p.at(g + 3));
            TRURoECFAliquota *bruto = a.release();
            fpAliquotas->Add(bruto);
            bruto->Sequencia = quint8(g / 4);
        }
    });
}

void TRURoECFEscECF::LerTotaisAliquota() { CarregaAliquotas(); }

TRURoECFAliquota *TRURoECFEscECF::AchaICMSAliquota(QString &aliquota)
{
    QString a = aliquota.trimmed().toUpper();
    if (!a.isEmpty() && (a.at(0) == u'T' || a.at(0) == u'S')) {
        // A T or S rate keeps its letter and two digits padded with zeros, so "t7" becomes "T07"
        // and "T1800" becomes "T18".
        aliquota = a.left(1) + a.mid(1, 2).rightJustified(2, u'0');
        // The table's indices carry their kind letter.
        if (TRURoECFAliquota *achada = AchaICMSIndice(aliquota))
            return achada;
    }
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

void TRURoECFEscECF::CarregaTotalizadoresNaoTributados()
{
    // Pairs of index and total in cents; an index containing S is ISSQN, otherwise ICMS.
    RetornaInfoECF(QStringLiteral("6|0"));
    const QStringList p = Resposta.Params;
    fpTotalizadoresNaoTributados = std::make_unique<TRURoECFTotalizadoresNaoTributados>();
    for (qsizetype i = 0; i + 1 < p.size(); i += 2) {
        auto *t = new TRURoECFTotalizadorNaoTributado;
        t->Indice = p.at(i);
        t->SetTipo(p.at(i).contains(u'S') ? u'S' : u'T');
        t->Total = valorCentavos(p.at(i + 1));
        fpTotalizadoresNaoTributados->Add(t);
    }
}

void TRURoECFEscECF::LerTotaisTotalizadoresNaoTributados() { CarregaTotalizadoresNaoTributados(); }

void TRURoECFEscECF::CarregaFormasPagamento()
{
    RetornaInfoECF(QStringLiteral("14"));
    const QStringList p = Resposta.Params;
    TRURoECFClass::CarregaFormasPagamento();
    preencheTabela(fpFormasPagamento, [&] {
        // Triples of index, description and "1" when linked coupons are allowed.
        for (qsizetype g = 0; g + 2 < p.size(); g += 3) {
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = p.at(g);
            f->Descricao = p.at(g + 1);
            f->PermiteVinculado = p.at(g + 2) == QLatin1String("1");
            fpFormasPagamento->Add(f);
        }
    });
}

void TRURoECFEscECF::LerTotaisFormaPagamento()
{
    // Indices are matched as plain numbers, so "01" looks up "1".
    if (!fpFormasPagamento)
        CarregaFormasPagamento();
    RetornaInfoECF(QStringLiteral("7"));
    const QStringList p = Resposta.Params;
    for (qsizetype i = 0; i + 1 < p.size(); i += 2)
        if (TRURoECFFormaPagamento *f = AchaFPGIndice(QString::number(numeroOu(p.at(i), 0))))
            f->Total = valorCentavos(p.at(i + 1));
}

TRURoECFFormaPagamento *TRURoECFEscECF::AchaFPGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase,
                                                         bool ignorarAcentos)
{
    return TRURoECFClass::AchaFPGDescricao(NormalizaDescricao(descricao), buscaExata, ignorarCase, ignorarAcentos);
}

void TRURoECFEscECF::CarregaRelatoriosGerenciais()
{
    RetornaInfoECF(QStringLiteral("13"));
    const QStringList p = Resposta.Params;
    TRURoECFClass::CarregaRelatoriosGerenciais();
    preencheTabela(fpRelatoriosGerenciais, [&] {
        for (qsizetype g = 0; g + 1 < p.size(); g += 2) {
            auto *r = new TRURoECFRelatorioGerencial;
            r->Indice = p.at(g);
            r->Descricao = p.at(g + 1);
            fpRelatoriosGerenciais->Add(r);
        }
    });
}

void TRURoECFEscECF::LerTotaisRelatoriosGerenciais()
{
    if (!fpRelatoriosGerenciais)
        CarregaRelatoriosGerenciais();
    RetornaInfoECF(QStringLiteral("2"));
    const QStringList p = Resposta.Params;
    // Pairs of index and counter, applied to reports already loaded; unknown indices are ignored.
    for (qsizetype i = 0; i + 1 < p.size(); i += 2)
        if (TRURoECFRelatorioGerencial *r = AchaRGIndice(p.at(i)))
            r->Contador = int(numeroOu(p.at(i + 1), 0));
}

TRURoECFRelatorioGerencial *TRURoECFEscECF::AchaRGDescricao(const QString &descricao, bool buscaExata,
                                                            bool ignorarCase)
{
    return TRURoECFClass::AchaRGDescricao(NormalizaDescricao(descricao), buscaExata, ignorarCase);
}

void TRURoECFEscECF::CarregaComprovantesNaoFiscais()
{
    RetornaInfoECF(QStringLiteral("12"));
    const QStringList p = Resposta.Params;
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    preencheTabela(fpComprovantesNaoFiscais, [&] {
        for (qsizetype g = 0; g + 1 < p.size(); g += 2) {
            auto *c = new TRURoECFComprovanteNaoFiscal;
            c->Indice = p.at(g);
            c->Descricao = p.at(g + 1);
            fpComprovantesNaoFiscais->Add(c);
        }
    });
}

void TRURoECFEscECF::LerTotaisComprovanteNaoFiscal()
{
    if (!fpComprovantesNaoFiscais)
        CarregaComprovantesNaoFiscais();
    RetornaInfoECF(QStringLiteral("3"));
    const QStringList p = Resposta.Params;
    // Triples of index, counter and total in cents.
    for (qsizetype i = 0; i + 2 < p.size(); i += 3)
        if (TRURoECFComprovanteNaoFiscal *c = AchaCNFIndice(p.at(i))) {
            c->Contador = int(numeroOu(p.at(i + 1), 0));
            c->Total = valorCentavos(p.at(i + 2));
        }
}

TRURoECFComprovanteNaoFiscal *TRURoECFEscECF::AchaCNFDescricao(const QString &descricao, bool buscaExata,
                                                               bool ignorarCase)
{
    return TRURoECFClass::AchaCNFDescricao(NormalizaDescricao(descricao), buscaExata, ignorarCase);
}

// A numeric pos wins, and an empty table gives 1. After that, a numeric last index plus 1 is used,
// or else the count plus 1. A rate table whose last index is "T03" has no numeric index, so 3
// entries give 4.
int TRURoECFEscECF::posicao(const QString &pos, int quantidade, const QString &ultimoIndice) const
{
    qint64 v = 0;
    if (numero(pos, &v))
        return int(v);
    if (quantidade == 0)
        return 1;
    if (numero(ultimoIndice, &v))
        return int(v) + 1;
    return quantidade + 1;
}

void TRURoECFEscECF::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &pos)
{
    TRURoECFAliquotas *t = GetAliquotas();
    const int n = t ? t->Count() : 0;
    const int p = posicao(pos, n, n > 0 ? t->Objects(n - 1)->Indice : QString());
    Comando.Limpar(81);
    Comando.AddParamInteger(p);
    Comando.AddParamString(QString(tipo));
    // The rate goes in hundredths, truncated and padded to 4 digits, so 7.5 becomes "0750".
    Comando.AddParamString(
        QString::number(aliquota.multiply(kv::Decimal(100), 0, kv::Rounding::TowardZero).toInt64())
            .rightJustified(4, u'0'));
    envia();
    CarregaAliquotas();
}

void TRURoECFEscECF::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &pos)
{
    TRURoECFFormasPagamento *t = GetFormasPagamento();
    const int n = t ? t->Count() : 0;
    const int p = posicao(pos, n, n > 0 ? t->Objects(n - 1)->Indice : QString());
    descricao = NormalizaDescricao(descricao);
    Comando.Limpar(84);
    Comando.AddParamInteger(p);
    Comando.AddParamString(descricao);
    Comando.AddParamInteger(permiteVinculado ? 1 : 0);
    envia();
    CarregaFormasPagamento();
}

void TRURoECFEscECF::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &pos)
{
    TRURoECFComprovantesNaoFiscais *t = GetComprovantesNaoFiscais();
    const int n = t ? t->Count() : 0;
    const int p = posicao(pos, n, n > 0 ? t->Objects(n - 1)->Indice : QString());
    descricao = NormalizaDescricao(descricao);
    Comando.Limpar(85);
    Comando.AddParamInteger(p);
    Comando.AddParamString(descricao);
    // "-" registers an outgoing (S) receipt; anything else an incoming (E) one.
    Comando.AddParamString(tipo == QLatin1String("-") ? QStringLiteral("S") : QStringLiteral("E"));
    envia();
    CarregaComprovantesNaoFiscais();
}

void TRURoECFEscECF::ProgramaRelatoriosGerenciais(QString &descricao, const QString &pos)
{
    TRURoECFRelatoriosGerenciais *t = GetRelatoriosGerenciais();
    const int n = t ? t->Count() : 0;
    const int p = posicao(pos, n, n > 0 ? t->Objects(n - 1)->Indice : QString());
    descricao = NormalizaDescricao(descricao);
    Comando.Limpar(86);
    Comando.AddParamInteger(p);
    Comando.AddParamString(descricao);
    envia();
    CarregaRelatoriosGerenciais();
}
