/*
 * Writes the fiscal day file of the printer linked as TRURoECF, in fixed-width records signed with
 * an EAD line. While a coupon is open, TRURoRFDCupom keeps it in cupom.ini in the printer's log
 * folder. Each later event first flushes that coupon into the append-only work files e14.txt,
 * e15.txt, e16.txt and e21.txt, with a check hash after each line. GerarArquivoRFD builds the
 * header records E00 to E02, adds E12 and E13 when a Z-reduction ini exists for the day, then
 * copies every work line behind a printer prefix, signs the result and stores it in the month's
 * folder. RURoRFD.ini keeps the taxpayer and printer data between sessions, SetDiaMov derives the
 * day's file names from DiaMov, and Ativar must succeed with an active linked printer before the
 * coupon calls.
 */
#include "ecf/paf/TRURoRFD.h"

#include "core/CamposFixos.h"
#include "core/PastaPrograma.h"
#include "ecf/base/TRURoECFClass.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/paf/CamposPaf.h"
#include "platform/util/ArquivoIni.h"
#include "platform/util/Codificacao.h"
#include "platform/util/Texto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kFim = QStringLiteral("*FIM*");
// Separates a work line from its hash; VerificaHashLinha splits the line at the first occurrence.
const QString kSeparadorHash = QStringLiteral("|$|");
const QString kVersaoAtoCotepe = QStringLiteral("PC5207 01.00.00");

QString caminho(const QString &pasta, const QString &nome)
{
    return QDir(pasta).filePath(nome);
}

// The widths of the work-file bodies and of the day file's records.
constexpr int kLarguraE14 = 145, kLarguraE15 = 221, kLarguraE16 = 44, kLarguraE21 = 60;
constexpr int kLarguraE00 = 297, kLarguraE01 = 166, kLarguraE02 = 272, kLarguraE12 = 101, kLarguraE13 = 72;
constexpr int kLarguraPrefixo = 43;

// money N: the value times 100, halves to even, in N digits; a negative
// value or one past its digits stops the record (it kept a longer
// number's first digits, a wrong amount in a fiscal file).
kv::RegistroFixo &dinheiro(kv::RegistroFixo &r, const QString &campo, const kv::Decimal &valor, int n)
{
    return r.Valor(campo, valor.round(2, kv::Rounding::HalfEven), n, 2);
}

QString cupomTexto(int coo)
{
    return QStringLiteral("cupom COO %1").arg(coo);
}

QString linhaE21(int coo, int ccf, int gnf, const QString &descricao, const kv::Decimal &valor)
{
    // Builds a 60-column E21 body: COO, CCF and GNF in six digits each, the payment name in 15
    // columns, the amount in 13 digits, then a fixed N and 13 zeros.
    kv::RegistroFixo r({QStringLiteral("E21"), QStringLiteral("pagamento do ") + cupomTexto(coo)});
    r.Zeros(QStringLiteral("COO"), coo, 6)
        .Zeros(QStringLiteral("CCF"), ccf, 6)
        .Zeros(QStringLiteral("GNF"), gnf, 6)
        .Texto(QStringLiteral("Forma de Pagamento"), descricao, 15);
    return dinheiro(r, QStringLiteral("Valor"), valor, 13).Fixo(QStringLiteral("N") + QString(13, u'0')).Linha(kLarguraE21);
}

QString dataTexto(const QDate &d)
{
    // An invalid date gives empty text, which some callers pad to eight spaces.
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QChar lerCaractere(const QString &texto, QChar padrao)
{
    // Only the first character is kept, and empty text keeps the given default.
    return texto.isEmpty() ? padrao : texto.at(0);
}

// Characters after the decimal point of the value's shortest text, between
// 2 and 3.
int decimaisImplicitos(const kv::Decimal &valor)
{
    // Example: 1.5 gives 1 decimal, which is raised to 2; 0.125 gives 3; 7 has no point and gives
    // 2; 0.12345 gives 5, which is cut to 3.
    const QString t = valor.toString();
    const qsizetype ponto = t.indexOf(u'.');
    const int n = ponto < 0 ? 0 : int(t.size() - ponto - 1);
    return std::clamp(n, 2, 3);
}

QByteArray bytesArquivo(const QString &texto)
{
    // Text goes to disk as Latin-1, and QString::toLatin1 turns characters outside that set into
    // '?'.
    return texto.toLatin1();
}

QStringList linhasArquivo(const QString &arquivo)
{
    // A missing or unreadable file gives an empty list. Lines are split on LF with a trailing CR
    // dropped, so a file ending in CR LF yields a last empty entry, which callers skip.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList linhas;
    for (QString l : QString::fromLatin1(f.readAll()).split(u'\n')) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        linhas << l;
    }
    return linhas;
}

// The whole file through a temporary file and a rename: a failure leaves
// the old content.
bool gravarArquivoInteiro(const QString &arquivo, const QByteArray &bytes)
{
    QSaveFile f(arquivo);
    // QSaveFile writes to a temporary file and renames it on commit; a short write skips the
    // commit, so the old file stays.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

void gravarArquivoTexto(const QString &arquivo, const QString &texto)
{
    if (!gravarArquivoInteiro(arquivo, bytesArquivo(texto)))
        throw ERURoException(QStringLiteral("Erro ao gravar o arquivo: ") + arquivo);
}

void gravarIni(kv::ArquivoIni &ini)
{
    // Every ini this writer saves uses CR LF line breaks.
    ini.QuebraLinha = kCRLF;
    ini.Gravar();
}

} // namespace

// ---------------------------------------------------------------- coupon

void TRURoRFDItemCupom::SetCancelado(QChar valor)
{
    // Either case is accepted, so 's' is stored as 'S'; anything other than S or N throws and
    // keeps the old value.
    const QChar c = valor.toUpper();
    if (c != u'S' && c != u'N')
        throw ERURoException(QStringLiteral("Valores válidos para TRURoRFDItemCupom.Cancelado, \"S\" ou \"N\""));
    m_cancelado = c;
}

void TRURoRFDCupom::SetCancelado(QChar valor)
{
    const QChar c = valor.toUpper();
    if (c != u'S' && c != u'N')
        throw ERURoException(QStringLiteral("Valores válidos para TRURoRFDE14.Cancelado, \"S\" ou \"N\""));
    m_cancelado = c;
}

void TRURoRFDCupom::Clear()
{
    // Restores the starting state of a coupon: discount and surcharge types 'V', order 'D', not
    // cancelled, and no items or payments.
    CCF = COO = 0;
    SubTotal = Desconto = Acrescimo = TotalLiquido = kv::Decimal();
    DataEmissao = QDateTime();
    TipoDesconto = u'V';
    TipoAcrescimo = u'V';
    OrdemDA = u'D';
    m_cancelado = u'N';
    NomeConsumidor.clear();
    DoctoConsumidor.clear();
    Itens.clear();
    Pagamentos.clear();
}

void TRURoRFDCupom::SetArqINI(const QString &arquivo)
{
    m_arqINI = arquivo;
    LerArqINI();
}

void TRURoRFDCupom::LerArqINI()
{
    // A missing file keeps the current state. Otherwise everything is cleared first, so values
    // absent from the file fall back to the cleared defaults.
    if (m_arqINI.isEmpty() || !QFileInfo::exists(m_arqINI))
        return;
    Clear();
    kv::ArquivoIni ini(m_arqINI);
    ini.Carregar();
    const QString s = QStringLiteral("Cupom");
    COO = ini.ReadInteger(s, QStringLiteral("COO"), COO);
    CCF = ini.ReadInteger(s, QStringLiteral("CCF"), CCF);
    DataEmissao = kv::LerDataHoraPaf(ini.ReadString(s, QStringLiteral("DataEmissao"), QString()));
    Desconto = kv::LerNumeroPaf(ini.ReadString(s, QStringLiteral("Desconto"), QString()), Desconto);
    TipoDesconto = lerCaractere(ini.ReadString(s, QStringLiteral("TipoDesconto"), QString()), TipoDesconto);
    Acrescimo = kv::LerNumeroPaf(ini.ReadString(s, QStringLiteral("Acrescimo"), QString()), Acrescimo);
    TipoAcrescimo = lerCaractere(ini.ReadString(s, QStringLiteral("TipoAcrescimo"), QString()), TipoAcrescimo);
    // OdemDA is the same key GravarArqINI writes, so the two stay paired.
    OrdemDA = lerCaractere(ini.ReadString(s, QStringLiteral("OdemDA"), QString()), OrdemDA);
    // This goes through SetCancelado, so a value other than S or N in the file throws.
    SetCancelado(lerCaractere(ini.ReadString(s, QStringLiteral("Cancelado"), QString()), m_cancelado));
    SubTotal = kv::LerNumeroPaf(ini.ReadString(s, QStringLiteral("SubTotal"), QString()), SubTotal);
    TotalLiquido = kv::LerNumeroPaf(ini.ReadString(s, QStringLiteral("TotalLiquido"), QString()), TotalLiquido);
    NomeConsumidor = ini.ReadString(s, QStringLiteral("NomeConsumidor"), NomeConsumidor);
    DoctoConsumidor = ini.ReadString(s, QStringLiteral("DoctoConsumidor"), DoctoConsumidor);
    // Items are read from Item_Cupom000 upward until the first section without Descricao, whose
    // default *FIM* marks the end. A gap in the numbering drops every item after it.
    for (int i = 0;; ++i) {
        const QString sec = QStringLiteral("Item_Cupom") + QString::number(i).rightJustified(3, u'0');
        const QString descricao = ini.ReadString(sec, QStringLiteral("Descricao"), kFim);
        if (descricao == kFim)
            break;
        TRURoRFDItemCupom item;
        item.Descricao = descricao;
        item.Codigo = ini.ReadString(sec, QStringLiteral("Codigo"), QString());
        item.Qtd = kv::LerNumeroPaf(ini.ReadString(sec, QStringLiteral("Qtd"), QString()));
        item.ValorUnit = kv::LerNumeroPaf(ini.ReadString(sec, QStringLiteral("ValorUnit"), QString()));
        item.Aliquota = ini.ReadString(sec, QStringLiteral("Aliquota"), QString());
        item.Unidade = ini.ReadString(sec, QStringLiteral("Unidade"), QString());
        item.Desconto = kv::LerNumeroPaf(ini.ReadString(sec, QStringLiteral("Desconto"), QString()));
        item.Acrescimo = kv::LerNumeroPaf(ini.ReadString(sec, QStringLiteral("Acrescimo"), QString()));
        item.SetCancelado(lerCaractere(ini.ReadString(sec, QStringLiteral("Cancelado"), QStringLiteral("N")), u'N'));
        Itens.push_back(item);
    }
    // Payments use two-digit sections from Pagamento_Cupom00 upward, with the same end rule.
    for (int i = 0;; ++i) {
        const QString sec = QStringLiteral("Pagamento_Cupom") + QString::number(i).rightJustified(2, u'0');
        const QString descricao = ini.ReadString(sec, QStringLiteral("Descricao"), kFim);
        if (descricao == kFim)
            break;
        Pagamentos.push_back({kv::LerNumeroPaf(ini.ReadString(sec, QStringLiteral("ValorPago"), QString())), descricao});
    }
}

void TRURoRFDCupom::GravarArqINI() const
{
    // With no file set nothing is saved; otherwise every field, item and payment is written again
    // on each call.
    if (m_arqINI.isEmpty())
        return;
    kv::ArquivoIni ini(m_arqINI);
    const QString s = QStringLiteral("Cupom");
    ini.WriteInteger(s, QStringLiteral("COO"), COO);
    ini.WriteInteger(s, QStringLiteral("CCF"), CCF);
    // Only the date part of DataEmissao is saved, as yyyyMMdd.
    ini.WriteString(s, QStringLiteral("DataEmissao"), dataTexto(DataEmissao.date()));
    ini.WriteString(s, QStringLiteral("Desconto"), TextoNumeroEstadoECF(Desconto));
    ini.WriteString(s, QStringLiteral("TipoDesconto"), TipoDesconto);
    ini.WriteString(s, QStringLiteral("Acrescimo"), TextoNumeroEstadoECF(Acrescimo));
    ini.WriteString(s, QStringLiteral("TipoAcrescimo"), TipoAcrescimo);
    ini.WriteString(s, QStringLiteral("OdemDA"), OrdemDA);
    ini.WriteString(s, QStringLiteral("Cancelado"), m_cancelado);
    ini.WriteString(s, QStringLiteral("SubTotal"), TextoNumeroEstadoECF(SubTotal));
    ini.WriteString(s, QStringLiteral("TotalLiquido"), TextoNumeroEstadoECF(TotalLiquido));
    ini.WriteString(s, QStringLiteral("NomeConsumidor"), NomeConsumidor);
    ini.WriteString(s, QStringLiteral("DoctoConsumidor"), DoctoConsumidor);
    // Item sections are numbered from 000 in vector order, matching the loop in LerArqINI.
    for (size_t i = 0; i < Itens.size(); ++i) {
        const TRURoRFDItemCupom &item = Itens[i];
        const QString sec = QStringLiteral("Item_Cupom") + QString::number(i).rightJustified(3, u'0');
        ini.WriteString(sec, QStringLiteral("Codigo"), item.Codigo);
        ini.WriteString(sec, QStringLiteral("Descricao"), item.Descricao);
        ini.WriteString(sec, QStringLiteral("Qtd"), TextoNumeroEstadoECF(item.Qtd));
        ini.WriteString(sec, QStringLiteral("ValorUnit"), TextoNumeroEstadoECF(item.ValorUnit));
        ini.WriteString(sec, QStringLiteral("Aliquota"), item.Aliquota);
        ini.WriteString(sec, QStringLiteral("Unidade"), item.Unidade);
        ini.WriteString(sec, QStringLiteral("Desconto"), TextoNumeroEstadoECF(item.Desconto));
        ini.WriteString(sec, QStringLiteral("Acrescimo"), TextoNumeroEstadoECF(item.Acrescimo));
        ini.WriteString(sec, QStringLiteral("Cancelado"), item.Cancelado());
    }
    for (size_t i = 0; i < Pagamentos.size(); ++i) {
        const QString sec = QStringLiteral("Pagamento_Cupom") + QString::number(i).rightJustified(2, u'0');
        ini.WriteString(sec, QStringLiteral("Descricao"), Pagamentos[i].Descricao);
        ini.WriteString(sec, QStringLiteral("ValorPago"), TextoNumeroEstadoECF(Pagamentos[i].ValorPago));
    }
    gravarIni(ini);
}

// ---------------------------------------------------------------- writer

TRURoRFD::TRURoRFD(TRURoComponent *AOwner)
    : TRURoComponent(AOwner), m_cupom(std::make_unique<TRURoRFDCupom>()), m_ead(std::make_unique<TRURoEAD>())
{
    // The writer starts inactive, with the cleared fields and sentinel values set by Desativar.
    Desativar();
}

// The linked component hears of the end through the free notification.
TRURoRFD::~TRURoRFD() = default;

void TRURoRFD::SetECF(TRURoComponent *componente)
{
    // Any component other than a TRURoECF is refused, and null unlinks.
    auto *novo = dynamic_cast<TRURoECF *>(componente);
    if (componente && !novo)
        throw ERURoException(QStringLiteral("RURoRFD.ECF deve ser do tipo TRURoECF"));
    if (novo == m_ecf)
        return;
    // m_ecf is cleared before the old printer is told. If its SetRFD calls back into
    // SetECF(nullptr), that call finds nothing linked and returns at once.
    if (TRURoECF *antigo = m_ecf) {
        RemoveFreeNotification(antigo);
        m_ecf = nullptr;
        if (antigo->RFD() == this)
            antigo->SetRFD(nullptr);
    }
    if (novo) {
        m_ecf = novo;
        // The check on novo->RFD() keeps the two-way link from looping. If the printer refuses,
        // the link is undone and the error passed on before any free notification is requested.
        try {
            if (novo->RFD() != this)
                novo->SetRFD(this);
        } catch (...) {
            m_ecf = nullptr;
            throw;
        }
        FreeNotification(novo);
    }
}

void TRURoRFD::Notification(TRURoComponent *AComponent, TOperation Operation)
{
    TRURoComponent::Notification(AComponent, Operation);
    // Drops the link when the linked printer reports its removal, so later calls do not reach it.
    if (Operation == opRemove && m_ecf && AComponent == m_ecf)
        m_ecf = nullptr;
}

QString TRURoRFD::DirRFD() const
{
    return m_dirRFD.isEmpty() ? kv::PastaPrograma() + QStringLiteral("RFD") : m_dirRFD;
}

void TRURoRFD::SetDirRFD(const QString &pasta)
{
    // The folder cannot change while the writer is active, since every derived path points into
    // it. Trailing slashes and backslashes are cut, so "pasta//" becomes "pasta".
    if (Ativo)
        throw ERURoException(QStringLiteral("DirRFD não pode ser modificado com o RURoRFD Ativo"));
    QString p = pasta.trimmed();
    while (p.endsWith(u'\\') || p.endsWith(u'/'))
        p.chop(1);
    m_dirRFD = p;
}

void TRURoRFD::SetSH_CNPJ(const QString &v)
{
    m_shCNPJ = kv::somenteDigitos(v).trimmed();
}

void TRURoRFD::SetSH_IE(const QString &v)
{
    m_shIE = kv::somenteDigitos(v).trimmed();
}

void TRURoRFD::SetSH_IM(const QString &v)
{
    m_shIM = kv::somenteDigitos(v).trimmed();
}

void TRURoRFD::SetSH_COO(const QString &v)
{
    m_shCOO = kv::somenteDigitos(v).trimmed();
}

QString TRURoRFD::ArqINI() const
{
    // The settings file lives in the printer's own folder, so its path is known only after Ativar
    // sets DirECF.
    return caminho(DirECF, QStringLiteral("RURoRFD.ini"));
}

QString TRURoRFD::ArqRFDID() const
{
    // The ID file sits in the shared RFD folder, one copy for every printer.
    return caminho(DirRFD(), QStringLiteral("rfdid.ini"));
}

QString TRURoRFD::PastaDoECF(const QString &numSerie)
{
    // Example: a serial ending in 12345678901 gives 12345678.901, and a nine-character serial
    // "123456789" gives "12345678.9". Eight or fewer characters are kept as they are.
    const QString fim = numSerie.right(11);
    return fim.size() > 8 ? fim.left(8) + u'.' + fim.mid(8, 3) : fim;
}

QString TRURoRFD::NomeArquivoRFD(const QString &rfdid, const QString &numSerie, const QDate &dia)
{
    // This is the same name the MFD file gets for the same ID, serial and day.
    return NomeArquivoMFD(rfdid, numSerie, dia);
}

void TRURoRFD::criaPasta(const QString &pasta) const
{
    if (!QDir().mkpath(pasta))
        throw ERURoRFDDirInvalido(QStringLiteral("Erro ao criar o diretório: ") + pasta);
}

void TRURoRFD::criaRFDIDSeNaoExiste()
{
    // The ID file is created with its default content only when it is missing, so an edited file
    // is kept.
    if (!QFileInfo::exists(ArqRFDID()))
        gravarArquivoTexto(ArqRFDID(), ConteudoPadraoRFDID());
}

QString TRURoRFD::DescricaoRFDID(const QString &codigo)
{
    // Example: code AB1 reads the Marcas key AB and the Modelos key AB1 and joins them as "brand |
    // model". A code shorter than two characters gives empty text, and a missing brand with a
    // found model gives " | model".
    const QString c = codigo.trimmed();
    if (ArqRFDID().isEmpty() || c.size() < 2)
        return QString();
    criaRFDIDSeNaoExiste();
    kv::ArquivoIni ini(ArqRFDID());
    ini.Carregar();
    QString r = ini.ReadString(QStringLiteral("Marcas"), c.left(2), QString());
    if (c.size() >= 3) {
        const QString modelo = ini.ReadString(QStringLiteral("Modelos"), c.left(3), QString());
        if (!modelo.isEmpty())
            r += QStringLiteral(" | ") + modelo;
    }
    return r;
}

void TRURoRFD::Desativar()
{
    Ativo = false;
    DirECF.clear();
    DirECFLog.clear();
    ArqRFD.clear();
    DirECFMes.clear();
    ArqRZ.clear();
    RFDID.clear();
    NumSerie.clear();
    CONT_RazaoSocial.clear();
    CONT_CNPJ.clear();
    CONT_IE.clear();
    CONT_Endereco.clear();
    DiaMov = QDate();
    DataHoraSwBasico = QDateTime();
    CONT_DataHoraCadastro = QDateTime();
    CROAtual = 0;
    // The -1 values mark unknown taxpayer data, which VerificaParametros rejects (user number at
    // most 0, cadastral CRO below 0).
    CONT_NumUsuario = -1;
    CONT_CROCadastro = -1;
    CONT_GTCadastro = kv::Decimal(-1);
    VersaoAtoCotepe = kVersaoAtoCotepe;
}

void TRURoRFD::Ativar()
{
    if (Ativo)
        return;
    // Desativar runs first so that no value from an earlier session survives. The folders are made
    // before the printer is checked, so they exist even when activation then fails.
    Desativar();
    criaPasta(DirRFD());
    criaRFDIDSeNaoExiste();
    if (!m_ecf)
        throw ERURoException(QStringLiteral("RURoRFD não está associado a RURoECF"));
    if (!m_ecf->Ativo())
        throw ERURoException(QStringLiteral("RURoECF associado a RURoRFD não está Ativo"));

    NumSerie = m_ecf->NumSerie().trimmed();
    // The serial number names the folder: only its letters and digits.
    QString pasta = PastaDoECF(NumSerie);
    // An empty name, a name with a path separator or a name with a leading dot is refused before
    // any folder is made from it.
    if (pasta.isEmpty() || pasta.contains(u'/') || pasta.contains(u'\\') || pasta.startsWith(u'.'))
        throw ERURoRFDDirInvalido(QStringLiteral("Erro ao criar o diretório: ") + caminho(DirRFD(), pasta));
    DirECF = caminho(DirRFD(), pasta);
    criaPasta(DirECF);
    DirECFLog = caminho(DirECF, QStringLiteral("log"));
    criaPasta(DirECFLog);
    // Setting the coupon's ini reloads a coupon left open in an earlier session.
    m_cupom->SetArqINI(caminho(DirECFLog, QStringLiteral("cupom.ini")));

    QString cnpj, ie;
    // For model ecfSchalter the CNPJ and IE stay empty.
    if (m_ecf->Modelo() != ecfSchalter) {
        cnpj = m_ecf->CNPJ();
        ie = m_ecf->IE();
    }
    const int cro = kv::LerInteiroPaf(m_ecf->NumCRO());
    const QString rfdid = m_ecf->Driver().RFDID;

    // An existing RURoRFD.ini wins for every field except the CRO, which a nonzero printer count
    // replaces. A first activation seeds the file from the printer and its movement date.
    if (QFileInfo::exists(ArqINI())) {
        LerINI();
        if (cro != 0)
            CROAtual = cro;
    } else {
        CONT_CNPJ = kv::somenteDigitos(cnpj).left(14);
        CONT_IE = kv::somenteDigitos(ie).left(14);
        CROAtual = cro;
        RFDID = rfdid.trimmed().toUpper().left(3);
        VersaoAtoCotepe = kVersaoAtoCotepe;
        SetDiaMov(m_ecf->Driver().DataMovimento().date());
        GravarINI();
    }
    // This runs before Ativo is set, so a day change found now writes out the previous day's file.
    VerificaNovoDia();
    Ativo = true;
}

void TRURoRFD::SetDiaMov(const QDate &dia)
{
    DiaMov = dia;
    // An invalid day still yields file names, built from a fixed fallback date. ArqRFD lies in a
    // yyyyMM folder under DirECF, DirECFMes is that folder with a trailing slash, and ArqRZ is
    // "rz" plus yyMMdd plus ".ini" inside it.
    const QDate d = dia.isValid() ? dia : QDate(1899, 12, 30);
    ArqRFD = caminho(caminho(DirECF, d.toString(QStringLiteral("yyyyMM"))), NomeArquivoRFD(RFDID, NumSerie, d));
    DirECFMes = QFileInfo(ArqRFD).path() + u'/';
    ArqRZ = DirECFMes + QStringLiteral("rz") + d.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".ini");
}

void TRURoRFD::LerINI()
{
    // Unlike Ativar, this throws when the file is missing.
    if (!QFileInfo::exists(ArqINI()))
        throw ERURoException(QStringLiteral("Arquivo: ") + ArqINI() + QStringLiteral(" não encontrado."));
    kv::ArquivoIni ini(ArqINI());
    ini.Carregar();
    const QString e = QStringLiteral("ECF");
    const QString c = QStringLiteral("CONTRIBUINTE");
    CROAtual = ini.ReadInteger(e, QStringLiteral("CROAtual"), 0);
    RFDID = ini.ReadString(e, QStringLiteral("RFDID"), QString()).trimmed().toUpper().left(3);
    DataHoraSwBasico = kv::LerDataHoraPaf(ini.ReadString(e, QStringLiteral("DataHoraSwBasico"), QString()));
    QDate dia = kv::LerDataHoraPaf(ini.ReadString(e, QStringLiteral("DiaMov"), QString())).date();
    // Without a readable DiaMov, the ini file's own modification date is used.
    if (!dia.isValid())
        dia = QFileInfo(ArqINI()).lastModified().date();
    // Fields are cut to their record widths: 15 columns for the version, 40 for the name, 14
    // digits for CNPJ and IE, and 120 for the address.
    VersaoAtoCotepe = ini.ReadString(e, QStringLiteral("VersaoAtoCotepe"), kVersaoAtoCotepe).left(15);
    CONT_RazaoSocial = ini.ReadString(c, QStringLiteral("Nome"), QString()).left(40).trimmed();
    CONT_CNPJ = kv::somenteDigitos(ini.ReadString(c, QStringLiteral("CNPJ"), QString())).left(14).trimmed();
    CONT_IE = kv::somenteDigitos(ini.ReadString(c, QStringLiteral("IE"), QString())).left(14).trimmed();
    CONT_Endereco = ini.ReadString(c, QStringLiteral("Endereco"), QString()).left(120).trimmed();
    CONT_NumUsuario = ini.ReadInteger(c, QStringLiteral("NumUsuario"), -1);
    CONT_DataHoraCadastro = kv::LerDataHoraPaf(ini.ReadString(c, QStringLiteral("DataHoraCadastro"), QString()));
    CONT_CROCadastro = ini.ReadInteger(c, QStringLiteral("CROCadastro"), -1);
    CONT_GTCadastro = kv::LerNumeroPaf(ini.ReadString(c, QStringLiteral("GTCadastro"), QString()), kv::Decimal(-1));
    // SetDiaMov comes last, after RFDID is read, since the file names depend on it.
    SetDiaMov(dia);
}

void TRURoRFD::GravarINI()
{
    kv::ArquivoIni ini(ArqINI());
    const QString e = QStringLiteral("ECF");
    const QString c = QStringLiteral("CONTRIBUINTE");
    const auto dataHora = [](const QDateTime &dt) {
        // An unset date-time is saved as the placeholder text YYYYMMDDhhnnss.
        return dt.isValid() ? kv::TextoDataHoraPaf(dt) : QStringLiteral("YYYYMMDDhhnnss");
    };
    ini.WriteString(e, QStringLiteral("DiaMov"), dataTexto(DiaMov));
    ini.WriteInteger(e, QStringLiteral("CROAtual"), CROAtual);
    // Text values get a trailing space, which LerINI removes again by trimming or by keeping only
    // digits.
    ini.WriteString(e, QStringLiteral("RFDID"), RFDID + u' ');
    ini.WriteString(e, QStringLiteral("VersaoAtoCotepe"), VersaoAtoCotepe);
    ini.WriteString(e, QStringLiteral("DataHoraSwBasico"), dataHora(DataHoraSwBasico));
    ini.WriteString(c, QStringLiteral("Nome"), CONT_RazaoSocial + u' ');
    ini.WriteString(c, QStringLiteral("CNPJ"), CONT_CNPJ + u' ');
    ini.WriteString(c, QStringLiteral("IE"), CONT_IE + u' ');
    ini.WriteString(c, QStringLiteral("Endereco"), CONT_Endereco + u' ');
    ini.WriteInteger(c, QStringLiteral("NumUsuario"), CONT_NumUsuario);
    ini.WriteString(c, QStringLiteral("DataHoraCadastro"), dataHora(CONT_DataHoraCadastro));
    ini.WriteInteger(c, QStringLiteral("CROCadastro"), CONT_CROCadastro);
    ini.WriteString(c, QStringLiteral("GTCadastro"), TextoNumeroEstadoECF(CONT_GTCadastro));
    gravarIni(ini);
}

void TRURoRFD::VerificaParametros()
{
    // The checks run in order and the first failure throws: active state, link, printer state, the
    // MFD rule, software-house data, then the ini's content.
    if (!Ativo)
        throw ERURoException(QStringLiteral("RURoRFD não está Ativo"));
    if (!m_ecf)
        throw ERURoException(QStringLiteral("RURoRFD não está associado a RURoECF"));
    if (!m_ecf->Ativo())
        throw ERURoException(QStringLiteral("RURoECF não está Ativo"));
    if (IgnoraEcfMfd && m_ecf->MFD())
        throw ERURoException(QStringLiteral("ECFs com MFD devem gerar arquivo conforme CAT 17/04"));
    if (m_shCNPJ.isEmpty() || m_shNomeAplicativo.isEmpty() || m_shRazaoSocial.isEmpty() ||
        m_shVersaoAplicativo.isEmpty())
        throw ERURoRFDSH_Invalido(QStringLiteral(
            "Dados da Software House incompletos. \r\n\r\nFavor informar ao RURoRFD os campos: \r\n"
            "SH_RazaoSocial, SH_CNPJ, \r\nSH_NomeAplicativo, SH_VersaoAplicativo"));

    // Problems are gathered in three groups and raised together, so one error lists every missing
    // setting.
    QString grupo1;
    const QString descricao = DescricaoRFDID(RFDID);
    // An unknown RFDID adds both lines, since an empty description has no '|' either.
    if (descricao.isEmpty())
        grupo1 += QStringLiteral("RFDID (") + RFDID + QStringLiteral(") não encontrado.") + kCRLF;
    if (!descricao.contains(u'|'))
        grupo1 += QStringLiteral("RFDID (") + RFDID + QStringLiteral(") não especifica o modelo.") + kCRLF;
    if (!grupo1.isEmpty())
        grupo1 += QStringLiteral("Consulte o arquivo:") + kCRLF + ArqRFDID() + kCRLF;
    if (CROAtual == 0)
        grupo1 += QStringLiteral("CRO Atual do ECF, não definido ") + kCRLF;
    if (!grupo1.isEmpty())
        grupo1 += kCRLF;

    QString grupo2;
    if (CONT_RazaoSocial.isEmpty())
        grupo2 += QStringLiteral("Razão Social, ");
    if (CONT_CNPJ.isEmpty())
        grupo2 += QStringLiteral("CNPJ, ");
    if (CONT_Endereco.isEmpty())
        grupo2 += QStringLiteral("Endereço, ");
    if (!grupo2.isEmpty())
        grupo2 += kCRLF + QStringLiteral("do Contribuinte, não definido(s).") + kCRLF +
                  QStringLiteral("(Obtenha esses dados no Cabeçalho da Leitura X)") + kCRLF + kCRLF;

    QString grupo3;
    if (CONT_NumUsuario <= 0)
        grupo3 += QStringLiteral("Numero de Usuário, ") + kCRLF;
    if (!CONT_DataHoraCadastro.isValid())
        grupo3 += QStringLiteral("Data/Hora do Cadastro, ") + kCRLF;
    if (CONT_CROCadastro < 0)
        grupo3 += QStringLiteral("CRO no momento do Cadastro, ") + kCRLF;
    if (!grupo3.isEmpty())
        grupo3 += QStringLiteral("do Usuário atual do ECF, não definido(s).") + kCRLF +
                  QStringLiteral("(Obtenha esses dados a partir de uma Leitura da Memória Fiscal)");

    // The combined text is trimmed, so only a real problem throws.
    const QString queixas = (grupo1 + grupo2 + grupo3).trimmed();
    if (!queixas.isEmpty())
        throw ERURoRFDINIIncompleto(QStringLiteral("Arquivo \"RURoRFD.ini\" não configurado corretamente") + kCRLF +
                                    ArqINI() + kCRLF + kCRLF + queixas);
}

void TRURoRFD::VerificaNovoDia()
{
    QDate dia;
    try {
        // The printer's movement date is preferred. A read that fails or gives an invalid date
        // keeps DiaMov, which means no day change.
        dia = m_ecf ? m_ecf->Driver().DataMovimento().date() : DiaMov;
    } catch (...) {
        dia = DiaMov;
    }
    if (!dia.isValid())
        dia = DiaMov;
    if (dia != DiaMov) {
        // On a new day the old day's file is written only if it is not there yet. When no ArqRZ
        // exists, the last Z-reduction data is first saved as ArqRZ, provided its DataMovimento in
        // dd/MM/yy is the old DiaMov, so that GerarArquivoRFD can add E12 and E13.
        if (!QFileInfo::exists(ArqRFD)) {
            if (!QFileInfo::exists(ArqRZ) && m_ecf) {
                QString dados;
                try {
                    dados = m_ecf->Driver().DadosUltimaReducaoZ();
                } catch (...) {
                    dados.clear();
                }
                if (!dados.isEmpty()) {
                    kv::ArquivoIni ini(ArqRZ);
                    ini.SetTexto(dados);
                    if (ini.ReadString(QStringLiteral("ECF"), QStringLiteral("DataMovimento"), QString()).trimmed() ==
                        DiaMov.toString(QStringLiteral("dd/MM/yy"))) {
                        ini.WriteString(QStringLiteral("ECF"), QStringLiteral("DataHoraEmissao"), kv::TextoDataHoraPaf(agora()));
                        criaPasta(DirECFMes);
                        gravarIni(ini);
                    }
                }
            }
            GerarArquivoRFD();
        }
        // Only after the old file is written do the names move to the new day and get saved.
        SetDiaMov(dia);
        GravarINI();
    }
    // The month folder is made on every call, whether or not the day changed.
    criaPasta(DirECFMes);
}

QString TRURoRFD::CalcHashLinha(const QString &linha)
{
    // An OnCalcHashLog handler replaces the built-in hash entirely; empty text from it leaves
    // lines without a hash.
    if (OnCalcHashLog) {
        QString hash;
        OnCalcHashLog(linha, hash);
        return hash;
    }
    QString chave;
    if (OnGetKeyHashLog)
        OnGetKeyHashLog(chave);
    // Without a key from OnGetKeyHashLog, the taxpayer CNPJ is the key. The CRC-16 of the line
    // plus the key is written as decimal in eight digits, so a CRC of 4660 becomes 00004660.
    if (chave.isEmpty())
        chave = CONT_CNPJ;
    return QString::number(kv::crc16Arc(bytesArquivo(linha + chave))).rightJustified(8, u'0');
}

bool TRURoRFD::VerificaHashLinha(QString &linha)
{
    // A line without the separator counts as valid and stays unchanged. Otherwise the line is cut
    // to its body in place, and the text after the first separator is compared, trimmed, with a
    // freshly computed hash; "abc|$|00004660" leaves "abc".
    const qsizetype p = linha.indexOf(kSeparadorHash);
    if (p < 0)
        return true;
    const QString hash = linha.mid(p + kSeparadorHash.size());
    linha = linha.left(p);
    return hash.trimmed() == CalcHashLinha(linha).trimmed();
}

QString TRURoRFD::linhaComHash(const QString &corpo)
{
    const QString hash = CalcHashLinha(corpo);
    // An empty hash writes the body alone, which VerificaHashLinha later accepts.
    return hash.isEmpty() ? corpo : corpo + kSeparadorHash + hash;
}

void TRURoRFD::gravarLinhaLog(const QString &arquivo, const QString &corpo)
{
    QFile f(caminho(DirECFLog, arquivo));
    const QByteArray bytes = bytesArquivo(linhaComHash(corpo) + kCRLF);
    // Each line is appended and flushed at once, so earlier lines survive a later failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
        throw ERURoException(QStringLiteral("Erro ao gravar o arquivo: ") + f.fileName());
}

QString TRURoRFD::LinhaItemE15(int coo, int ccf, int numItem, const TRURoRFDItemCupom &item, bool arredonda)
{
    // The implicit decimals (2 or 3) of quantity and unit price pick the scale each value is
    // stored at, and both counts are written at the end of the record.
    const int dQ = decimaisImplicitos(item.Qtd);
    const int dV = decimaisImplicitos(item.ValorUnit);
    const kv::Decimal bruto = item.Qtd * item.ValorUnit - item.Desconto + item.Acrescimo;
    // Example: 3 × 0.333 = 0.999, which rounding turns into 1.00, while truncation takes 99.9
    // hundredths down to 99, giving 0.99. Rounding to 9 places first makes 99.9999999999
    // hundredths count as 100 before truncation.
    const kv::Decimal total = arredonda ? bruto.round(2, kv::Rounding::HalfEven)
                                        : (bruto * 100).round(9, kv::Rounding::HalfEven).round(0, kv::Rounding::TowardZero) / 100;
    // A blank unit is written as UN.
    QString unidade = item.Unidade.trimmed().isEmpty() ? QStringLiteral("UN") : item.Unidade;
    kv::RegistroFixo r({QStringLiteral("E15"), cupomTexto(coo) + QStringLiteral(", item %1").arg(numItem)});
    r.Zeros(QStringLiteral("COO"), coo, 6)
        .Zeros(QStringLiteral("CCF"), ccf, 6)
        .Zeros(QStringLiteral("Número do Item"), numItem, 3)
        .Texto(QStringLiteral("Código"), item.Codigo, 14)
        .Texto(QStringLiteral("Descrição"), item.Descricao, 100)
        .Zeros(QStringLiteral("Quantidade"), ValorInteiroECF(item.Qtd, dQ == 3 ? 1000 : 100), 7)
        .Texto(QStringLiteral("Unidade"), unidade, 3)
        .Zeros(QStringLiteral("Valor Unitário"), ValorInteiroECF(item.ValorUnit, dV == 3 ? 1000 : 100), 8);
    dinheiro(r, QStringLiteral("Desconto"), item.Desconto, 8);
    dinheiro(r, QStringLiteral("Acréscimo"), item.Acrescimo, 8);
    dinheiro(r, QStringLiteral("Total"), total, 14);
    return r.Texto(QStringLiteral("Alíquota"), item.Aliquota, 7)
        .Fixo(QString(item.Cancelado()) + QString(33, u'0') + (arredonda ? u'A' : u'T') + QString::number(dQ)
              + QString::number(dV))
        .Linha(kLarguraE15);
}

void TRURoRFD::gravarRegistros()
{
    TRURoRFDCupom &c = *m_cupom;
    // This moves the coupon from cupom.ini into the work files. With no such file there is no open
    // coupon, and only memory is cleared. Callers run it first so that a pending coupon's records
    // come before theirs.
    if (c.ArqINI().isEmpty() || !QFileInfo::exists(c.ArqINI())) {
        c.Clear();
        return;
    }
    kv::RegistroFixo e14({QStringLiteral("E14"), cupomTexto(c.COO)});
    e14.Zeros(QStringLiteral("CCF"), c.CCF, 6)
        .Zeros(QStringLiteral("COO"), c.COO, 6)
        .Fixo(dataTexto(c.DataEmissao.date()).leftJustified(8, u' '));
    dinheiro(e14, QStringLiteral("Subtotal"), c.SubTotal, 14);
    dinheiro(e14, QStringLiteral("Desconto"), c.Desconto, 13).Fixo(c.TipoDesconto);
    dinheiro(e14, QStringLiteral("Acréscimo"), c.Acrescimo, 13).Fixo(c.TipoAcrescimo);
    dinheiro(e14, QStringLiteral("Total Líquido"), c.TotalLiquido, 14)
        .Fixo(QString(c.Cancelado()) + QString(13, u'0') + c.OrdemDA)
        .Texto(QStringLiteral("Nome do Consumidor"), c.NomeConsumidor, 40)
        .Digitos(QStringLiteral("Documento do Consumidor"), c.DoctoConsumidor.trimmed(), 14);
    // E14 is written before its items and payments, so CancelaCupom later finds the last written
    // coupon as the last E14 line.
    gravarLinhaLog(QStringLiteral("e14.txt"), e14.Linha(kLarguraE14));
    // Without a linked printer, totals are rounded and GNF is 0.
    const bool arredonda = m_ecf ? m_ecf->Arredonda() : true;
    const int gnf = m_ecf ? kv::LerInteiroPaf(m_ecf->Driver().NumGNF()) : 0;
    if (!c.Itens.empty()) {
        QStringList bloco;
        // All items of the coupon are appended in a single write.
        for (size_t i = 0; i < c.Itens.size(); ++i)
            bloco << linhaComHash(LinhaItemE15(c.COO, c.CCF, int(i) + 1, c.Itens[i], arredonda));
        QFile f(caminho(DirECFLog, QStringLiteral("e15.txt")));
        const QByteArray bytes = bytesArquivo(bloco.join(kCRLF) + kCRLF);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
            throw ERURoException(QStringLiteral("Erro ao gravar o arquivo: ") + f.fileName());
    }
    for (const TRURoRFDPagamentoCupom &p : c.Pagamentos)
        gravarLinhaLog(QStringLiteral("e21.txt"), linhaE21(c.COO, c.CCF, gnf, p.Descricao, p.ValorPago));
    const QString arquivo = c.ArqINI();
    c.Clear();
    QFile::remove(arquivo);
}

void TRURoRFD::AbreCupom()
{
    // Any earlier coupon is flushed first, and the day is closed when today is after DiaMov,
    // before the new coupon takes the printer's CCF, COO and consumer. This needs a linked
    // printer.
    gravarRegistros();
    if (agora().date() > DiaMov)
        VerificaNovoDia();
    TRURoRFDCupom &c = *m_cupom;
    c.Clear();
    c.CCF = kv::LerInteiroPaf(m_ecf->NumCCF());
    c.COO = kv::LerInteiroPaf(m_ecf->NumCupom());
    c.DataEmissao = agora();
    c.NomeConsumidor = m_ecf->Consumidor().Nome();
    c.DoctoConsumidor = kv::somenteDigitos(m_ecf->Consumidor().Documento()).trimmed();
    c.GravarArqINI();
}

void TRURoRFD::VendeItem(const QString &codigo, const QString &descricao, const kv::Decimal &qtd,
                         const kv::Decimal &valorUnitario, const QString &unidade,
                         const kv::Decimal &valorDescontoAcrescimo, const QString &aliquota)
{
    TRURoRFDItemCupom item;
    item.Codigo = codigo;
    item.Descricao = descricao;
    item.Qtd = qtd;
    item.ValorUnit = valorUnitario;
    item.Unidade = unidade;
    item.Aliquota = aliquota;
    // A negative adjustment is a discount stored as a positive amount, so -1.50 gives Desconto
    // 1.50; zero or more is a surcharge.
    if (valorDescontoAcrescimo < kv::Decimal())
        item.Desconto = -valorDescontoAcrescimo;
    else
        item.Acrescimo = valorDescontoAcrescimo;
    m_cupom->Itens.push_back(item);
    m_cupom->GravarArqINI();
}

void TRURoRFD::SubTotalizaCupom(const kv::Decimal &descontoAcrescimo)
{
    TRURoRFDCupom &c = *m_cupom;
    // Example: an adjustment of -2.00 on a printer subtotal of 48.00 stores Desconto 2.00 and
    // SubTotal 48.00 - (-2.00) = 50.00. An adjustment of zero sets Desconto to zero.
    if (descontoAcrescimo > kv::Decimal())
        c.Acrescimo = descontoAcrescimo;
    else
        c.Desconto = -descontoAcrescimo;
    c.TotalLiquido = m_ecf->Subtotal();
    c.SubTotal = (c.TotalLiquido - descontoAcrescimo).round(2, kv::Rounding::HalfEven);
    c.GravarArqINI();
}

void TRURoRFD::EfetuaPagamento(const QString &descricao, const kv::Decimal &valor)
{
    TRURoRFDCupom &c = *m_cupom;
    // During an open coupon the payment is kept with it, its name cut to 15 characters, and is
    // written out with the coupon.
    if (!c.ArqINI().isEmpty() && QFileInfo::exists(c.ArqINI())) {
        c.Pagamentos.push_back({valor, descricao.left(15)});
        c.GravarArqINI();
        return;
    }
    // The payment of a non-fiscal receipt: written at once.
    gravarLinhaLog(QStringLiteral("e21.txt"),
                   linhaE21(kv::LerInteiroPaf(m_ecf->NumCupom()), kv::LerInteiroPaf(m_ecf->NumCCF()),
                            kv::LerInteiroPaf(m_ecf->Driver().NumGNF()), descricao, valor));
}

void TRURoRFD::FechaCupom()
{
    TRURoRFDCupom &c = *m_cupom;
    // The consumer is replaced only when one was set on the printer; otherwise the consumer from
    // AbreCupom stays.
    if (m_ecf->Consumidor().Atribuido()) {
        c.NomeConsumidor = m_ecf->Consumidor().Nome();
        c.DoctoConsumidor = kv::somenteDigitos(m_ecf->Consumidor().Documento()).trimmed();
    }
    c.GravarArqINI();
}

void TRURoRFD::CancelaItemVendido(int numItem)
{
    TRURoRFDCupom &c = *m_cupom;
    // Item numbers start at 1, and out-of-range numbers are ignored.
    if (numItem < 1 || numItem > int(c.Itens.size()))
        return;
    c.Itens[size_t(numItem - 1)].SetCancelado(u'S');
    c.GravarArqINI();
}

void TRURoRFD::CancelaCupom(int coo)
{
    TRURoRFDCupom &c = *m_cupom;
    // The open coupon is flagged and written out at once.
    if (coo == c.COO && !c.ArqINI().isEmpty() && QFileInfo::exists(c.ArqINI())) {
        c.SetCancelado(u'S');
        c.GravarArqINI();
        gravarRegistros();
        return;
    }
    // Already written out: the last line of e14.txt is the cancelled coupon.
    const QString arquivo = caminho(DirECFLog, QStringLiteral("e14.txt"));
    QStringList linhas = linhasArquivo(arquivo);
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    if (linhas.isEmpty())
        return;
    QString linha = linhas.last();
    // The hash is cut off here and recomputed after the change, so the edited line still verifies.
    const qsizetype p = linha.indexOf(kSeparadorHash);
    if (p >= 0)
        linha.truncate(p);
    if (linha.size() < 77)
        return;
    // Index 76 is the cancel flag, after CCF 6 + COO 6 + date 8 + subtotal 14 + discount 13 + type
    // 1 + surcharge 13 + type 1 + total 14 = 76 columns. A shorter line is left alone.
    linha[76] = u'S';
    linhas.last() = linhaComHash(linha);
    // The whole file is rewritten through a temporary file, so a failure keeps the old content.
    gravarArquivoTexto(arquivo, linhas.join(kCRLF) + kCRLF);
}

void TRURoRFD::Documento(const QString &denominacao)
{
    gravarRegistros();
    if (agora().date() > DiaMov)
        VerificaNovoDia();
    // The kind is exactly two upper-case characters: "rz" gives "RZ", "x" gives "X " and "ABC"
    // gives "AB".
    const QString den = denominacao.leftJustified(2, u' ', true).toUpper();
    TRURoECFClass &d = m_ecf->Driver();
    // Only the counter matching the document kind is read, and the others are written as zeros.
    const int grg = den == QStringLiteral("RG") ? kv::LerInteiroPaf(d.NumGRG()) : 0;
    const int cdc = den == QStringLiteral("CC") ? kv::LerInteiroPaf(d.NumCDC()) : 0;
    const int crz = den == QStringLiteral("RZ") ? kv::LerInteiroPaf(m_ecf->NumCRZ()) : 0;
    const int coo = kv::LerInteiroPaf(m_ecf->NumCupom());
    gravarLinhaLog(QStringLiteral("e16.txt"),
                   kv::RegistroFixo({QStringLiteral("E16"), QStringLiteral("documento %1 COO %2").arg(den).arg(coo)})
                       .Zeros(QStringLiteral("COO"), coo, 6)
                       .Zeros(QStringLiteral("GNF"), kv::LerInteiroPaf(d.NumGNF()), 6)
                       .Zeros(QStringLiteral("GRG"), grg, 6)
                       .Zeros(QStringLiteral("CDC"), cdc, 4)
                       .Zeros(QStringLiteral("CRZ"), crz, 6)
                       .Fixo(den)
                       .DataHora(QStringLiteral("Data e Hora"), agora())
                       .Linha(kLarguraE16));
}

void TRURoRFD::ReducaoZ(const QString &dadosReducaoZ)
{
    gravarRegistros();
    // The coupon is flushed and the RZ document logged before the reduction data is stored.
    Documento(QStringLiteral("RZ"));
    criaPasta(DirECFMes);
    kv::ArquivoIni ini(ArqRZ);
    ini.SetTexto(dadosReducaoZ);
    const QString e = QStringLiteral("ECF");
    const int crz = kv::LerInteiroPaf(ini.ReadString(e, QStringLiteral("NumCRZ"), QString()));
    const int coo = kv::LerInteiroPaf(ini.ReadString(e, QStringLiteral("NumCOO"), QString()));
    // Nonzero counters in the given data are raised by one, so NumCRZ 41 becomes 42. A missing or
    // zero counter is taken from the printer instead.
    ini.WriteInteger(e, QStringLiteral("NumCRZ"), crz != 0 ? crz + 1 : kv::LerInteiroPaf(m_ecf->NumCRZ()));
    ini.WriteInteger(e, QStringLiteral("NumCOO"), coo != 0 ? coo + 1 : kv::LerInteiroPaf(m_ecf->NumCupom()));
    ini.WriteString(e, QStringLiteral("DataHoraEmissao"), kv::TextoDataHoraPaf(agora()));
    gravarIni(ini);
    // The day file is generated right after, with the new ArqRZ supplying E12 and E13.
    GerarArquivoRFD();
}

void TRURoRFD::GerarArquivoRFD()
{
    gravarRegistros();
    const QStringList trabalho = {QStringLiteral("e14.txt"), QStringLiteral("e15.txt"), QStringLiteral("e16.txt"),
                                  QStringLiteral("e21.txt")};
    const bool temRZ = !ArqRZ.isEmpty() && QFileInfo::exists(ArqRZ);
    bool temTrabalho = QFileInfo::exists(m_cupom->ArqINI());
    for (const QString &t : trabalho)
        temTrabalho = temTrabalho || QFileInfo::exists(caminho(DirECFLog, t));
    // Nothing is written when there is no work file, no cupom.ini and no Z-reduction file.
    if (!temTrabalho && !temRZ)
        return;

    kv::ArquivoIni rz(ArqRZ);
    // Without an rz file the ini stays empty, so every value reads its default.
    if (temRZ)
        rz.Carregar();
    const auto rzTexto = [&](const QString &s, const QString &k, const QString &padrao) {
        return rz.ReadString(s, k, padrao);
    };
    const auto rzValor = [&](const QString &s, const QString &k) { return kv::LerNumeroPaf(rzTexto(s, k, QString())); };
    const auto contadorRZ = [&](const QString &k) {
        return rzTexto(QStringLiteral("ECF"), k, QStringLiteral("0")).trimmed();
    };

    const QString serie = ColunasECF(NumSerie, 20);
    const QChar ultimo = NumSerie.isEmpty() ? u' ' : NumSerie.back();
    // The extra letter is the serial's last character when that is an ASCII letter, and a space
    // otherwise.
    const QChar mfAdic = (ultimo >= u'A' && ultimo <= u'Z') || (ultimo >= u'a' && ultimo <= u'z') ? ultimo : u' ';
    const QString descricao = DescricaoRFDID(RFDID);
    const qsizetype barra = descricao.indexOf(u'|');
    // The RFDID description splits at its first '|' into brand and model, each in 20 columns;
    // without a '|' the model is blank.
    const QString marca = ColunasECF((barra < 0 ? descricao : descricao.left(barra)).trimmed(), 20);
    const QString modelo = ColunasECF(barra < 0 ? QString() : descricao.mid(barra + 1).trimmed(), 20);
    // Every record goes through the checked writer: a counter or amount
    // past its digits, a negative one (a taxpayer value never set) or a line
    // off its width stops the file before anything is written, naming the
    // record and the field; the work files stay for the next attempt.
    const kv::LocalCampo onde{QString(), QStringLiteral("impressora ") + NumSerie};
    const auto registro = [&](const char *tipo) {
        kv::LocalCampo local = onde;
        local.registro = QString::fromLatin1(tipo);
        return kv::RegistroFixo(local, local.registro);
    };
    // usu is the user number in two digits with the record code cut off, so 1 gives 01.
    const QString usu = registro("E00").Zeros(QStringLiteral("Número do Usuário"), CONT_NumUsuario, 2).Texto().mid(3);
    const QString crzTexto = contadorRZ(QStringLiteral("NumCRZ"));
    const QString dia = dataTexto(DiaMov).leftJustified(8, u' ');
    // This is the 43-column prefix of every E12, E13 and work line: serial 20 + letter 1 + model
    // 20 + user 2.
    const QString prefixo = serie + mfAdic + modelo + usu;
    // Lines whose hash fails get the model with every space, padding included, turned into '?',
    // which sets them apart from checked lines.
    const QString prefixoMarcado = serie + mfAdic + QString(modelo).replace(u' ', u'?') + usu;

    QStringList linhas;
    linhas << registro("E00")
                  .Fixo(serie + mfAdic + usu + QStringLiteral("ECF-IF ") + marca + modelo)
                  .Digitos(QStringLiteral("SH_COO"), m_shCOO, 6)
                  .Digitos(QStringLiteral("SH_NumeroAplicativo"), m_shNumeroAplicativo, 2)
                  .Digitos(QStringLiteral("SH_CNPJ"), m_shCNPJ, 14)
                  .Digitos(QStringLiteral("SH_IE"), m_shIE, 14)
                  .Digitos(QStringLiteral("SH_IM"), m_shIM, 14)
                  .Texto(QStringLiteral("SH_RazaoSocial"), m_shRazaoSocial, 40)
                  .Texto(QStringLiteral("SH_NomeAplicativo"), m_shNomeAplicativo, 40)
                  .Texto(QStringLiteral("SH_VersaoAplicativo"), m_shVersaoAplicativo, 10)
                  .Texto(QStringLiteral("SH_Linha1"), m_shLinha1, 42)
                  .Texto(QStringLiteral("SH_Linha2"), m_shLinha2, 42)
                  .Linha(kLarguraE00);
    bool numEcfOk = false;
    // No printer, or a number that is not an integer, gives 1.
    int numEcf = m_ecf ? m_ecf->NumECF().trimmed().toInt(&numEcfOk) : 0;
    if (!numEcfOk)
        numEcf = 1;
    linhas << registro("E01")
                  .Fixo(serie + mfAdic + QStringLiteral("ECF-IF ") + marca + modelo)
                  .Texto(QStringLiteral("Versão"), m_ecf ? m_ecf->Driver().NumVersao() : QString(), 10)
                  .Fixo(DataHoraSwBasico.isValid() ? kv::TextoDataHoraPaf(DataHoraSwBasico) : QString(14, u' '))
                  .Zeros(QStringLiteral("Número do ECF"), numEcf, 3)
                  .Digitos(QStringLiteral("CNPJ"), CONT_CNPJ, 14)
                  .Fixo(QStringLiteral("ALT"))
                  .Digitos(QStringLiteral("CRZ"), crzTexto, 6)
                  .Digitos(QStringLiteral("CRZ"), crzTexto, 6)
                  .Fixo(dia + dia + QStringLiteral("01.00.00"))
                  .Texto(QStringLiteral("Versão do Ato COTEPE"), VersaoAtoCotepe, 15)
                  .Linha(kLarguraE01);
    kv::RegistroFixo e02 = registro("E02");
    e02.Fixo(serie + mfAdic + modelo)
        .Digitos(QStringLiteral("CNPJ"), CONT_CNPJ, 14)
        .Texto(QStringLiteral("Inscrição Estadual"), CONT_IE, 14)
        .Texto(QStringLiteral("Razão Social"), CONT_RazaoSocial, 40)
        .Texto(QStringLiteral("Endereço"), CONT_Endereco, 120)
        .Fixo(kv::TextoDataHoraPaf(CONT_DataHoraCadastro).leftJustified(14, u' '))
        .Zeros(QStringLiteral("CRO do Cadastro"), CONT_CROCadastro, 6);
    dinheiro(e02, QStringLiteral("Grande Total"), rzValor(QStringLiteral("Totalizadores"), QStringLiteral("GrandeTotal")), 18)
        .Fixo(usu);
    linhas << e02.Linha(kLarguraE02);
    // E12 and E13 come only from a Z-reduction file.
    if (temRZ) {
        // A missing emission time falls back to the current time.
        const QString emissao = rzTexto(QStringLiteral("ECF"), QStringLiteral("DataHoraEmissao"), kv::TextoDataHoraPaf(agora()));
        kv::RegistroFixo e12 = registro("E12");
        e12.Fixo(prefixo)
            .Digitos(QStringLiteral("CRZ"), crzTexto, 6)
            .Digitos(QStringLiteral("COO"), contadorRZ(QStringLiteral("NumCOO")), 6)
            .Digitos(QStringLiteral("CRO"), contadorRZ(QStringLiteral("NumCRO")), 6)
            .Fixo(dia)
            .TextoInteiro(QStringLiteral("Data e Hora da Emissão"), emissao.trimmed(), 14);
        dinheiro(e12, QStringLiteral("Venda Bruta"), rzValor(QStringLiteral("Totalizadores"), QStringLiteral("VendaBruta")), 14)
            .Fixo(QStringLiteral("N"));
        linhas << e12.Linha(kLarguraE12);
        const QString outras = QStringLiteral("OutrasICMS");
        const QString totais = QStringLiteral("Totalizadores");
        QStringList totalizadores;
        const auto adiciona = [&](const QString &codigo, const kv::Decimal &valor) {
            kv::RegistroFixo t = registro("E13");
            t.Texto(QStringLiteral("Totalizador"), codigo, 7);
            // Each totaliser keeps its 7-column code and 13-digit amount, with the record code cut
            // off, for sorting before the E13 lines are built.
            totalizadores << dinheiro(t, QStringLiteral("Valor do totalizador ") + codigo.trimmed(), valor, 13).Texto().mid(3);
        };
        adiciona(QStringLiteral("F1"), rzValor(outras, QStringLiteral("TotalSubstituicaoTributaria")));
        adiciona(QStringLiteral("I1"), rzValor(outras, QStringLiteral("TotalIsencao")));
        adiciona(QStringLiteral("N1"), rzValor(outras, QStringLiteral("TotalNaoTributado")));
        adiciona(QStringLiteral("AT"), rzValor(totais, QStringLiteral("TotalAcrescimos")));
        adiciona(QStringLiteral("DT"), rzValor(totais, QStringLiteral("TotalDescontos")));
        adiciona(QStringLiteral("Can-T"), rzValor(totais, QStringLiteral("TotalCancelamentos")));
        const QStringList aliquotas = rz.ReadSection(QStringLiteral("Aliquotas"));
        for (int i = 0; i < aliquotas.size(); ++i) {
            const QString chave = aliquotas[i];
            // Rate totalisers get a two-digit position followed by the key from its third
            // character, in 5 columns; a first key whose text from the third character is "T1700"
            // gives "01T1700".
            adiciona(QString::number(i + 1).rightJustified(2, u'0') + chave.mid(2).leftJustified(5, u' ', true),
                     kv::LerNumeroPaf(rz.ReadString(QStringLiteral("Aliquotas"), chave, QString())));
        }
        adiciona(QStringLiteral("OPNF"), rzValor(totais, QStringLiteral("TotalNaoFiscal")));
        // The rate totalisers begin with digits and come first.
        std::stable_sort(totalizadores.begin(), totalizadores.end(), [](const QString &a, const QString &b) {
            // The comparison ignores case, and the sort is stable, so equal codes keep their
            // insertion order.
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        for (const QString &t : totalizadores)
            linhas << registro("E13").Fixo(prefixo).Digitos(QStringLiteral("CRZ"), crzTexto, 6).Fixo(t).Linha(kLarguraE13);
    }
    const QStringList codigos = {QStringLiteral("E14"), QStringLiteral("E15"), QStringLiteral("E16"),
                                 QStringLiteral("E21")};
    const int larguras[] = {kLarguraE14, kLarguraE15, kLarguraE16, kLarguraE21};
    // Work lines follow by type, E14, E15, E16 then E21, each checked at code 3 + prefix 43 + body
    // columns, which is 191 for E14.
    for (int i = 0; i < trabalho.size(); ++i) {
        for (QString linha : linhasArquivo(caminho(DirECFLog, trabalho[i]))) {
            if (linha.isEmpty())
                continue;
            const bool valida = VerificaHashLinha(linha);
            // A work line is the body its writer checked; one edited off its
            // width by hand stops the file here.
            linhas << registro(codigos[i].toLatin1().constData())
                          .Fixo((valida ? prefixo : prefixoMarcado) + linha)
                          .Linha(3 + kLarguraPrefixo + larguras[i]);
        }
    }

    // The file is built and signed as rfd.tmp in the log folder, so the day file is replaced only
    // by a complete signed copy.
    const QString temporario = caminho(DirECFLog, QStringLiteral("rfd.tmp"));
    {
        QFile f(temporario);
        const QByteArray bytes = bytesArquivo(linhas.join(kCRLF) + kCRLF);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
            throw ERURoException(QStringLiteral("Erro ao gravar o arquivo: ") + temporario);
    }
    // An OnCalcEAD handler signs the file in place of the built-in EAD, which appends its line to
    // the file.
    if (OnCalcEAD)
        OnCalcEAD(temporario);
    else
        m_ead->AssinarArquivo(temporario, false);

    criaPasta(DirECFMes);
    bool copiado = false;
    {
        QFile assinado(temporario);
        // The copy goes through QSaveFile, so ArqRFD holds either its old content or the new
        // signed content.
        copiado = assinado.open(QIODevice::ReadOnly) && gravarArquivoInteiro(ArqRFD, assinado.readAll());
    }
    // Not copied: rfd.tmp and the work files stay for the next attempt.
    if (!copiado)
        throw ERURoException(QStringLiteral("Erro ao copiar o arquivo: ") + temporario + QStringLiteral(" para: ") +
                             ArqRFD);
    // Only after the copy are rfd.tmp and the work files removed, so later records start from
    // empty work files.
    QFile::remove(temporario);
    for (const QString &t : trabalho)
        QFile::remove(caminho(DirECFLog, t));
}
