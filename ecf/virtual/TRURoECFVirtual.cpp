// The software printer: state, its file, activation and the operations of
// a sale and of the day.
#include "ecf/virtual/TRURoECFVirtual.h"

#include "core/GanchosECF.h"
#include "core/PastaPrograma.h"
#include "ecf/component/TRURoECF.h"
#include "platform/util/BaseException.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using kv::Decimal;

namespace {

// Pads n with leading zeros to the given width, e.g. zeros(7, 3) gives "007". The width is a
// minimum, so a longer number is kept whole. The state file's table keys ("00", "01", …) and the
// item keys of Itens_Dia are built with it, and INItoClass looks them up the same way.
QString zeros(int n, int largura) { return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0')); }
// Section of the state file that holds the counters and totals. ClasstoINI writes them and
// INItoClass reads them back, so both must use the same key names under it.
const QString kVar = QStringLiteral("Variaveis");

} // namespace

// Builds the driver with a blank memory. The state file is not touched here: Ativar reads it, or
// creates it when it does not exist.
TRURoECFVirtualClass::TRURoECFVirtualClass(TRURoComponent *AOwner)
    : TRURoECFClass(AOwner)
{
    IdentificaConsumidorRodape = true;
    ECFVirtual = AOwner;
    MaxLinhasRodape = 0;
    // m_arredonda selects which of the two modes of ArredondaECF applies to the amounts the driver
    // computes.
    m_arredonda = true;
    // Every field gets a value before any file is read. INItoClass passes the current value as the
    // default for each key, so a key missing from the file keeps what Zera set.
    Zera();
}

TRURoECFVirtualClass::~TRURoECFVirtualClass() = default;

// Returns the object to a blank memory. Clearing NomeArqINI makes the next access rebuild the name
// from NumECF through NomeArqINIPadrao.
void TRURoECFVirtualClass::Zera()
{
    NomeArqINI.clear();
    fpNumSerie.clear();
    fpPAF.clear();
    Operador.clear();
    fpNumECF = 1;
    fpIE = QStringLiteral("012.345.678.90");
    fpCNPJ = QStringLiteral("01.234.567/0001-22");
    fpIM = QStringLiteral("1234-0");
    fpModeloStr = QStringLiteral("ECFVirtual");
    fpHorarioVerao = false;
    // The day of movement starts at the clock's now. INItoClass replaces it with the file's date
    // at midnight.
    DiaMovimento = agora();
    fpNumCRO = 1;
    // With every COO counter at zero, the first AbreDocumento gives COO 1.
    ReducoesZ = LeiturasX = COOInicial = COOFinal = fpNumCupom = fpNumGNF = fpNumGRG = fpNumCDC = NumCER = fpNumCCF = 0;
    fpGrandeTotal = fpVendaBruta = Decimal();
    CuponsCancelados = CNFCancelados = CuponsCanceladosEmAberto = 0;
    CuponsCanceladosTotal = CuponsCanceladosTotalISSQN = CNFCanceladosTotal = Decimal();
    CuponsCanceladosEmAbertoTotal = CuponsCanceladosEmAbertoTotalISSQN = Decimal();
    // estLivre in CupomDeixadoAberto means no coupon was left open from a past day.
    CupomDeixadoAberto = estLivre;
    ItensDia.clear();
    // An empty m_estadoLido differs from any non-empty state file, so the next Memoria that
    // reloads reads the file again.
    m_estadoLido.clear();
    ZeraCupom();
}

// Rounds to cents in one of two ways. With m_arredonda it rounds halves to even, so 2.345 gives
// 2.34 and 2.355 gives 2.36. Otherwise it truncates, after first rounding to 9 decimals so that a
// quotient such as 1.9999999999 ends as 2.00 and not 1.99.
Decimal TRURoECFVirtualClass::ArredondaECF(const Decimal &valor) const
{
    // On exact decimals the ABNT rule is halves to the even digit.
    if (m_arredonda)
        return valor.round(2, kv::Rounding::HalfEven);
    return valor.round(9, kv::Rounding::HalfEven).truncate(2);
}

// QuandoMudarEstado gets the new state by reference and may replace it; fpEstado takes whatever
// the callback left. Nothing is written here: callers persist the change with GravaArqINI.
void TRURoECFVirtualClass::SetEstadoECFVirtual(TRURoECFEstado novo)
{
    GravaLog(QStringLiteral("SetEstadoECFVirtual: ") + NomeEstadoECF(novo));
    TRURoECFEstado NovoEstado = novo;
    if (QuandoMudarEstado) {
        QuandoMudarEstado(fpEstado, NovoEstado);
        if (NovoEstado != novo)
            GravaLog(QStringLiteral("         Modificado: ") + NomeEstadoECF(NovoEstado));
    }
    fpEstado = NovoEstado;
}

// Scoped hold on the shared memory. Only the outermost instance takes the lock, because
// m_usoMemoria counts nesting, and every instance is balanced by the destructor's liberaMemoria.
// An inactive printer, or one whose memory is not in a file, takes no lock but still counts. If
// the constructor throws, the destructor does not run, so the catch undoes the count and the lock
// itself.
TRURoECFVirtualClass::Memoria::Memoria(TRURoECFVirtualClass &ecf, bool recarrega)
    : m_ecf(ecf)
{
    if (m_ecf.m_usoMemoria++ > 0 || !m_ecf.Ativo() || !m_ecf.memoriaEmArquivo())
        return;
    try {
        m_ecf.travaMemoria();
        if (recarrega) {
            // Another screen or workstation may have printed since: what it
            // wrote is the printer's memory now.
            QFile arquivo(m_ecf.NomeArqINI);
            // m_estadoLido holds the bytes this object last read or wrote. Equal bytes mean nobody
            // else wrote since, and the reload is skipped. A file that cannot be opened is
            // reloaded, and LeArqINI then handles a missing file.
            if (!arquivo.open(QIODevice::ReadOnly) || arquivo.readAll() != m_ecf.m_estadoLido)
                m_ecf.LeArqINI();
        }
    } catch (...) {
        m_ecf.liberaMemoria();
        throw;
    }
}

TRURoECFVirtualClass::Memoria::~Memoria() { m_ecf.liberaMemoria(); }

// Takes an exclusive flock on a separate ".lock" file beside the state file. A lock on the state
// file itself would stay on the old file once QSaveFile renames a new one over it.
void TRURoECFVirtualClass::travaMemoria()
{
    if (NomeArqINI.isEmpty())
        NomeArqINI = NomeArqINIPadrao();
    const QString nome = NomeArqINI + QStringLiteral(".lock");
    // O_CREAT lets the first user create the lock file (mode 0666 less the umask). O_CLOEXEC keeps
    // child processes from inheriting the descriptor, and so the lock.
    const int fd = ::open(QFile::encodeName(nome).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw ERURoECFErro(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                               .arg(nome, QString::fromLocal8Bit(std::strerror(errno))));
    QElapsedTimer espera;
    espera.start();
    // Polls without blocking every 20 ms, so the wait ends after EsperaMemoriaMs. EINTR and
    // EWOULDBLOCK retry. Any other errno is thrown at once as a lock failure. A timeout is thrown
    // as the printer being in use elsewhere.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int erro = errno;
        if ((erro != EWOULDBLOCK && erro != EINTR) || espera.elapsed() >= EsperaMemoriaMs) {
            ::close(fd);
            if (erro != EWOULDBLOCK && erro != EINTR)
                throw ERURoECFErro(QStringLiteral("Não foi possível travar o arquivo \"%1\": %2")
                                       .arg(nome, QString::fromLocal8Bit(std::strerror(erro))));
            throw ERURoECFErro(QStringLiteral("A impressora %1 está em uso por outra tela ou estação (arquivo \"%2\"). "
                                              "Tente de novo quando ela terminar.")
                                   .arg(fpNumSerie.trimmed(), nome));
        }
        QThread::msleep(20);
    }
    // The descriptor stays open while the lock is held, because closing it releases the lock.
    // liberaMemoria does that.
    m_trava = fd;
}

// Undoes one Memoria. Only when the count reaches zero and a lock is held (m_trava ≥ 0) does it
// unlock, close and mark m_trava as -1.
void TRURoECFVirtualClass::liberaMemoria()
{
    if (--m_usoMemoria > 0 || m_trava < 0)
        return;
    ::flock(m_trava, LOCK_UN);
    ::close(m_trava);
    m_trava = -1;
}

// Runs a group of steps as one. If any step throws, the state is read back from the file, dropping
// the partial in-memory changes, and the error is rethrown. Each group ends in GravaArqINI, so
// only a fully completed group reaches the file.
void TRURoECFVirtualClass::Guardado(const std::function<void()> &passos)
{
    try {
        passos();
    } catch (...) {
        LeArqINI();
        throw;
    }
}

// ---- The state file ----
QString TRURoECFVirtualClass::NomeArqINIPadrao()
{
    // One state file per ECF number, in the program's folder: "ruroecf" + NumECF() + ".ini".
    return kv::PastaPrograma() + QStringLiteral("ruroecf") + NumECF() + QStringLiteral(".ini");
}

// QuandoLerArqINI may supply the lines itself and set Tratado to skip the file. Either way
// INItoClass parses the lines, but only the file path updates m_estadoLido.
void TRURoECFVirtualClass::LeArqINI()
{
    GravaLog(QStringLiteral("LeArqINI"));
    if (NomeArqINI.isEmpty())
        NomeArqINI = NomeArqINIPadrao();
    bool Tratado = false;
    QStringList linhas;
    if (QuandoLerArqINI)
        QuandoLerArqINI(linhas, Tratado);
    if (!Tratado)
        CarregaArqINI(linhas);
    INItoClass(linhas);
}

// The state is serialized first. QuandoGravarArqINI can then alter the lines, or save them itself
// by setting Tratado.
void TRURoECFVirtualClass::GravaArqINI()
{
    GravaLog(QStringLiteral("GravaArqINI"));
    if (NomeArqINI.isEmpty())
        NomeArqINI = NomeArqINIPadrao();
    bool Tratado = false;
    QStringList linhas;
    ClasstoINI(linhas);
    if (QuandoGravarArqINI)
        QuandoGravarArqINI(linhas, Tratado);
    if (!Tratado)
        SalvaArqINI(linhas);
}

// For a missing file, recusaMemoriaPerdida throws if earlier use of this serial is known.
// Otherwise CriarMemoriaInicial writes a fresh file, and the load below reads it. The raw bytes
// are kept for Memoria's comparison, and are empty when the file cannot be opened.
void TRURoECFVirtualClass::CarregaArqINI(QStringList &linhas)
{
    if (!QFile::exists(NomeArqINI)) {
        recusaMemoriaPerdida();
        CriarMemoriaInicial();
    }
    kv::ArquivoIni ini(NomeArqINI);
    ini.Carregar();
    linhas = ini.GetStrings();
    QFile arquivo(NomeArqINI);
    m_estadoLido = arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// Refuses to start a new memory for a serial that has already printed. A blank serial has nothing
// to compare, so a fresh memory is allowed.
void TRURoECFVirtualClass::recusaMemoriaPerdida()
{
    const QString serie = fpNumSerie.trimmed();
    if (serie.isEmpty())
        return;
    // Coupons recorded before the first Z leave no day in the Sintegra
    // file: only the database knows them, and a new memory would print
    // their numbers again on coupons no invoice can record.
    if (kv::CuponsRegistradosECFHook) {
        // The hook reports how many coupons the database holds for this serial and the last one's
        // COO. Any count above zero blocks the new memory.
        const kv::CuponsRegistradosECF cupons = kv::CuponsRegistradosECFHook(serie);
        if (cupons.quantidade > 0)
            throw ERURoECFErro(
                QStringLiteral("O arquivo de estado da impressora %1 (\"%2\") não existe, mas o banco de dados já "
                               "registra %3 cupom(ns) dela, o último o %4: uma memória nova numeraria de novo, a partir "
                               "de 1, cupons que já constam das notas. Nada foi impresso. Restaure \"%2\" da cópia de "
                               "segurança, ou copie-o da estação que usou esta impressora por último, e abra a "
                               "impressora de novo.")
                    .arg(serie, NomeArqINI)
                    .arg(cupons.quantidade)
                    .arg(zeros(cupons.ultimo, 6)));
    }
    // A missing or unreadable Sintegra file is no evidence, so the new memory is allowed.
    QFile sintegra(NomeArqSintegra());
    if (!sintegra.open(QIODevice::ReadOnly))
        return;
    QStringList dias;
    while (!sintegra.atEnd()) {
        // 60M: type, subtype, date, then the serial in 20 columns.
        const QString l = QString::fromUtf8(sintegra.readLine());
        // Columns 0–2 are "60M", 3–10 the date as yyyyMMdd, and 11–30 the serial padded to 20.
        // This is the layout inicio() writes in the Sintegra records.
        if (l.startsWith(QStringLiteral("60M")) && l.mid(11, 20).trimmed() == serie)
            dias << l.mid(3, 8);
    }
    if (dias.isEmpty())
        return;
    // yyyyMMdd strings sort in date order, so the last one is the latest day recorded.
    std::sort(dias.begin(), dias.end());
    const QDate ultimo = QDate::fromString(dias.last(), QStringLiteral("yyyyMMdd"));
    throw ERURoECFErro(
        QStringLiteral("O arquivo de estado da impressora %1 (\"%2\") não existe, mas o seu arquivo Sintegra (\"%3\") "
                       "já tem %4 dia(s) dela, o último em %5: uma memória nova numeraria de novo, a partir de 1, "
                       "cupons e reduções que já constam dele. Nada foi impresso. Restaure \"%2\" da cópia de "
                       "segurança, ou copie-o da estação que usou esta impressora por último, e abra a impressora "
                       "de novo.")
            .arg(serie, NomeArqINI, sintegra.fileName())
            .arg(dias.size())
            .arg(ultimo.toString(QStringLiteral("dd/MM/yyyy"))));
}

// Lines are joined with CRLF in UTF-8. AntesDeSubstituirArquivo runs after the temporary file is
// written and before commit renames it over the old one. A failed write makes commit fail.
void TRURoECFVirtualClass::SalvaArqINI(const QStringList &linhas)
{
    // Written beside the old file and renamed over it: a crash in the middle
    // leaves the previous state whole.
    QSaveFile arquivo(NomeArqINI);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw ERURoECFErro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                               .arg(NomeArqINI, arquivo.errorString()));
    QByteArray texto;
    for (const QString &l : linhas)
        texto += (l + QStringLiteral("\r\n")).toUtf8();
    arquivo.write(texto);
    if (AntesDeSubstituirArquivo)
        AntesDeSubstituirArquivo();
    if (!arquivo.commit())
        throw ERURoECFErro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                               .arg(NomeArqINI, arquivo.errorString()));
    // The exact bytes written become m_estadoLido, so this object's next Memoria does not reload
    // its own write.
    m_estadoLido = texto;
}

// Six fixed totalisers. Positions 0–2 are F1, I1 and N1 of type T; positions 3–5 are FS1, IS1 and
// NS1 of type S. VerificaTabelas checks positions 3–5, and any taxed rate follows from position 6
// on.
void TRURoECFVirtualClass::CriaAliquotasPadrao()
{
    fpAliquotas = std::make_unique<TRURoECFAliquotas>();
    const char *const indices[] = {"F1", "I1", "N1", "FS1", "IS1", "NS1"};
    for (int i = 0; i < 6; ++i) {
        auto *a = new TRURoECFAliquota;
        a->Indice = QString::fromLatin1(indices[i]);
        a->SetTipo(i < 3 ? QLatin1Char('T') : QLatin1Char('S'));
        fpAliquotas->Add(a);
    }
}

// Index "00" is TROCO, which only receives change (EfetuaPagamento refuses it for payments). Index
// "01" is DINHEIRO.
void TRURoECFVirtualClass::CriaFormasPagamentoPadrao()
{
    fpFormasPagamento = std::make_unique<TRURoECFFormasPagamento>();
    const char *const descricoes[] = {"TROCO", "DINHEIRO"};
    for (int i = 0; i < 2; ++i) {
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = zeros(i, 2);
        f->Descricao = QString::fromLatin1(descricoes[i]);
        f->PermiteVinculado = false;
        fpFormasPagamento->Add(f);
    }
}

// Creates and saves the first memory: the default tables, one management report "01" and two
// non-fiscal receipts "01" and "02".
void TRURoECFVirtualClass::CriarMemoriaInicial()
{
    GravaLog(QStringLiteral("CriarMemoriaInicial"));
    // The new memory's day is the printer's clock now, not the one the
    // object was built with (the machine's, which may be on the next day).
    DiaMovimento = agora();
    // With no serial set, one is generated from a prefix and the creation time to the second.
    if (fpNumSerie.isEmpty())
        fpNumSerie = QStringLiteral("RURO01NF") + agora().toString(QStringLiteral("ddMMyyhhmmss")) + u' ';
    CriaAliquotasPadrao();
    CriaFormasPagamentoPadrao();
    fpRelatoriosGerenciais = std::make_unique<TRURoECFRelatoriosGerenciais>();
    auto *rg = new TRURoECFRelatorioGerencial;
    rg->Indice = QStringLiteral("01");
    rg->Descricao = QStringLiteral("DIVERSOS");
    fpRelatoriosGerenciais->Add(rg);
    fpComprovantesNaoFiscais = std::make_unique<TRURoECFComprovantesNaoFiscais>();
    const char *const cnfs[] = {"SANGRIA", "SUPRIMENTO"};
    for (int i = 0; i < 2; ++i) {
        auto *c = new TRURoECFComprovanteNaoFiscal;
        c->Indice = zeros(i + 1, 2);
        c->Descricao = QString::fromLatin1(cnfs[i]);
        fpComprovantesNaoFiscais->Add(c);
    }
    // Writing here is what lets CarregaArqINI go on to load the file it just found missing.
    GravaArqINI();
}

// Serializes the whole memory. Amounts go through TextoNumeroEstadoECF and integers through
// WriteInteger.
void TRURoECFVirtualClass::ClasstoINI(QStringList &linhas)
{
    GravaLog(QStringLiteral("ClasstoINI"));
    kv::ArquivoIni ini;
    const auto n = [&](const char *chave, const Decimal &v) {
        ini.WriteString(kVar, QString::fromLatin1(chave), TextoNumeroEstadoECF(v));
    };
    const auto i = [&](const char *chave, int v) { ini.WriteInteger(kVar, QString::fromLatin1(chave), v); };
    i("Estado", int(fpEstado));
    i("NumCupom", fpNumCupom);
    i("NumGNF", fpNumGNF);
    i("NumGRG", fpNumGRG);
    i("NumCDC", fpNumCDC);
    i("NumCER", NumCER);
    n("GrandeTotal", fpGrandeTotal);
    n("VendaBruta", fpVendaBruta);
    i("NumCCF", fpNumCCF);
    ini.WriteString(kVar, QStringLiteral("DiaMovimento"), TextoDataEstadoECF(DiaMovimento.date()));
    ini.WriteString(kVar, QStringLiteral("HorarioVerao"), fpHorarioVerao ? QStringLiteral("1") : QStringLiteral("0"));
    i("ReducoesZ", ReducoesZ);
    i("LeiturasX", LeiturasX);
    i("COOInicial", COOInicial);
    i("COOFinal", COOFinal);
    i("CuponsCancelados", CuponsCancelados);
    n("CuponsCanceladosTotal", CuponsCanceladosTotal);
    n("CuponsCanceladosTotalISSQN", CuponsCanceladosTotalISSQN);
    i("CNFCancelados", CNFCancelados);
    n("CNFCanceladosTotal", CNFCanceladosTotal);
    i("CuponsCanceladosEmAberto", CuponsCanceladosEmAberto);
    n("CuponsCanceladosEmAbertoTotal", CuponsCanceladosEmAbertoTotal);
    n("CuponsCanceladosEmAbertoTotalISSQN", CuponsCanceladosEmAbertoTotalISSQN);
    n("TotalDescontos", fpTotalDescontos);
    n("TotalAcrescimos", fpTotalAcrescimos);
    n("TotalDescontosISSQN", fpTotalDescontosISSQN);
    n("TotalAcrescimosISSQN", fpTotalAcrescimosISSQN);
    ini.WriteString(kVar, QStringLiteral("Operador"), Operador);
    ini.WriteString(kVar, QStringLiteral("PAF"), fpPAF);
    // CupomDeixadoAberto is written only when a coupon was left open. An absent key reads back as
    // estLivre.
    if (CupomDeixadoAberto != estLivre)
        i("CupomDeixadoAberto", int(CupomDeixadoAberto));
    Cupom.GravaINI(ini);
    // Items get five-digit keys from "00000". INItoClass reads them in order up to "99999" and
    // stops at the first missing key.
    for (qsizetype k = 0; k < ItensDia.size(); ++k)
        ini.WriteString(QStringLiteral("Itens_Dia"), zeros(int(k), 5), ItensDia[k]);
    // The tables, each under its own section; the record texts carry
    // their numbers with the program's "," whatever the system locale.
    if (fpFormasPagamento)
        for (int k = 0; k < fpFormasPagamento->Count(); ++k)
            ini.WriteString(QStringLiteral("Formas_Pagamento"), zeros(k, 2), fpFormasPagamento->Objects(k)->AsString());
    if (fpRelatoriosGerenciais)
        for (int k = 0; k < fpRelatoriosGerenciais->Count(); ++k)
            ini.WriteString(QStringLiteral("Relatorios_Gerenciais"), zeros(k, 2),
                            fpRelatoriosGerenciais->Objects(k)->AsString());
    if (fpComprovantesNaoFiscais)
        for (int k = 0; k < fpComprovantesNaoFiscais->Count(); ++k)
            ini.WriteString(QStringLiteral("Comprovantes_nao_Fiscais"), zeros(k, 2),
                            fpComprovantesNaoFiscais->Objects(k)->AsString());
    if (fpAliquotas)
        for (int k = 0; k < fpAliquotas->Count(); ++k)
            ini.WriteString(QStringLiteral("Aliquotas"), zeros(k, 2), fpAliquotas->Objects(k)->AsString());
    // The lines go to GravaArqINI, which passes them to the hook or to SalvaArqINI.
    linhas = ini.GetStrings();
}

// Rebuilds the memory from the lines. A missing or unreadable key keeps the current value, because
// each read passes the field itself as the default.
void TRURoECFVirtualClass::INItoClass(const QStringList &linhas)
{
    GravaLog(QStringLiteral("INItoClass"));
    kv::ArquivoIni ini;
    ini.SetStrings(linhas);
    const auto i = [&](const char *chave, int &campo) {
        campo = ini.ReadInteger(kVar, QString::fromLatin1(chave), campo);
    };
    // Accepts a comma or a dot as the decimal sign, e.g. "12,50" is read as 12.50. Empty text,
    // exponent notation or a number that does not parse leaves the field as it was.
    const auto n = [&](const char *chave, Decimal &campo) {
        const QString t = ini.ReadString(kVar, QString::fromLatin1(chave), QString());
        Decimal d;
        QString p = t.trimmed();
        p.replace(u',', u'.');
        if (!t.isEmpty() && !p.contains(u'e', Qt::CaseInsensitive) && Decimal::tryParse(p, &d))
            campo = d;
    };
    int estado = int(fpEstado);
    i("Estado", estado);
    // A number outside the state range is ignored, and the current state stays.
    if (estado >= estNaoInicializada && estado <= estNaoFiscal)
        fpEstado = TRURoECFEstado(estado);
    i("NumCupom", fpNumCupom);
    i("NumGNF", fpNumGNF);
    i("NumGRG", fpNumGRG);
    i("NumCDC", fpNumCDC);
    i("NumCER", NumCER);
    n("GrandeTotal", fpGrandeTotal);
    n("VendaBruta", fpVendaBruta);
    i("NumCCF", fpNumCCF);
    // Only the date is stored, so DiaMovimento comes back at midnight of that day.
    const QDate dia = LerDataEstadoECF(ini.ReadString(kVar, QStringLiteral("DiaMovimento"), QString()));
    if (dia.isValid())
        DiaMovimento = QDateTime(dia, QTime(0, 0));
    // "1" means daylight-saving time; any other text means standard time.
    fpHorarioVerao = ini.ReadString(kVar, QStringLiteral("HorarioVerao"), fpHorarioVerao ? QStringLiteral("1") : QStringLiteral("0")) == QStringLiteral("1");
    i("ReducoesZ", ReducoesZ);
    i("LeiturasX", LeiturasX);
    i("COOInicial", COOInicial);
    i("COOFinal", COOFinal);
    Operador = ini.ReadString(kVar, QStringLiteral("Operador"), Operador);
    fpPAF = ini.ReadString(kVar, QStringLiteral("PAF"), fpPAF);
    i("CuponsCancelados", CuponsCancelados);
    i("CNFCancelados", CNFCancelados);
    n("CNFCanceladosTotal", CNFCanceladosTotal);
    n("CuponsCanceladosTotal", CuponsCanceladosTotal);
    n("CuponsCanceladosTotalISSQN", CuponsCanceladosTotalISSQN);
    i("CuponsCanceladosEmAberto", CuponsCanceladosEmAberto);
    n("CuponsCanceladosEmAbertoTotal", CuponsCanceladosEmAbertoTotal);
    n("CuponsCanceladosEmAbertoTotalISSQN", CuponsCanceladosEmAbertoTotalISSQN);
    n("TotalDescontos", fpTotalDescontos);
    n("TotalAcrescimos", fpTotalAcrescimos);
    n("TotalDescontosISSQN", fpTotalDescontosISSQN);
    n("TotalAcrescimosISSQN", fpTotalAcrescimosISSQN);
    const int deixado = ini.ReadInteger(kVar, QStringLiteral("CupomDeixadoAberto"), int(estLivre));
    // The stored number counts only if CupomAbertoECF accepts it as an open-coupon state;
    // otherwise no coupon is taken as left open.
    CupomDeixadoAberto = CupomAbertoECF(deixado) ? TRURoECFEstado(deixado) : estLivre;

    // Each table is replaced by the records of its keys "00", "01", ...
    const QString fim = QStringLiteral("*FIM*");
    // Replaces a table with the records under keys "00" to "99". The "*FIM*" default marks a
    // missing key, and the first one ends the table, so a gap drops every record after it and at
    // most 100 are read.
    const auto tabela = [&]<class Registro, class Lista>(std::type_identity<Registro>, std::unique_ptr<Lista> &destino,
                                                         const QString &secao) {
        destino = std::make_unique<Lista>();
        for (int k = 0; k <= 99; ++k) {
            const QString t = ini.ReadString(secao, zeros(k, 2), fim);
            if (t == fim)
                break;
            auto *r = new Registro;
            r->SetAsString(t);
            destino->Add(r);
        }
    };
    tabela(std::type_identity<TRURoECFAliquota>(), fpAliquotas, QStringLiteral("Aliquotas"));
    tabela(std::type_identity<TRURoECFFormaPagamento>(), fpFormasPagamento, QStringLiteral("Formas_Pagamento"));
    tabela(std::type_identity<TRURoECFRelatorioGerencial>(), fpRelatoriosGerenciais, QStringLiteral("Relatorios_Gerenciais"));
    tabela(std::type_identity<TRURoECFComprovanteNaoFiscal>(), fpComprovantesNaoFiscais,
           QStringLiteral("Comprovantes_nao_Fiscais"));
    // The day's items are replaced as a whole, with the same rule of stopping at the first missing
    // key.
    ItensDia.clear();
    for (int k = 0; k <= 99999; ++k) {
        const QString t = ini.ReadString(QStringLiteral("Itens_Dia"), zeros(k, 5), fim);
        if (t == fim)
            break;
        ItensDia << t;
    }
    Cupom.LerINI(ini);
}

// Sets MFD and rebuilds a table whose fixed positions do not match the layout the driver relies
// on. The aliquotas check requires six records with the service codes at positions 3–5; the
// payment check requires "00" first.
void TRURoECFVirtualClass::VerificaTabelas()
{
    MFD = true;
    const auto indice = [&](int i) { return fpAliquotas->Objects(i)->Indice; };
    if (!fpAliquotas || fpAliquotas->Count() < 6 || indice(3) != QStringLiteral("FS1")
        || indice(4) != QStringLiteral("IS1") || indice(5) != QStringLiteral("NS1"))
        AjustaAliquotas();
    if (!fpFormasPagamento || fpFormasPagamento->Count() < 2
        || fpFormasPagamento->Objects(0)->Indice != QStringLiteral("00"))
        AjustaFormasPagamento();
}

// Moves the old table aside and builds the six defaults. The totals of old positions 0–2 go to F1,
// I1 and N1. Old records from position 3 on are appended from position 6, each given an Indice
// from its Sequencia read after Add. E.g. an old table of F1, I1, N1 and one rate gives seven
// records, the rate last.
void TRURoECFVirtualClass::AjustaAliquotas()
{
    std::unique_ptr<TRURoECFAliquotas> antigas = std::move(fpAliquotas);
    CriaAliquotasPadrao();
    const int n = antigas ? antigas->Count() : 0;
    for (int i = 0; i < std::min(3, n); ++i)
        fpAliquotas->Objects(i)->Total = antigas->Objects(i)->Total;
    for (int i = 3; i < n; ++i) {
        auto *a = new TRURoECFAliquota;
        a->Assign(*antigas->Objects(i));
        fpAliquotas->Add(a);
        a->Indice = zeros(a->Sequencia, 2);
    }
    GravaArqINI();
}

// The old first form's total is carried into DINHEIRO at position 1. Old records from position 2
// on are appended, and the old position-1 record is dropped.
void TRURoECFVirtualClass::AjustaFormasPagamento()
{
    std::unique_ptr<TRURoECFFormasPagamento> antigas = std::move(fpFormasPagamento);
    CriaFormasPagamentoPadrao();
    const int n = antigas ? antigas->Count() : 0;
    if (n > 0)
        fpFormasPagamento->Objects(1)->Total = antigas->Objects(0)->Total;
    for (int i = 2; i < n; ++i) {
        auto *f = new TRURoECFFormaPagamento;
        f->Assign(*antigas->Objects(i));
        fpFormasPagamento->Add(f);
    }
    GravaArqINI();
}

// ---- Activation and days ----
void TRURoECFVirtualClass::Ativar()
{
    // Writes a separator and header with the model to the log before any state is read.
    const QString traco(80, u'-');
    GravaLog(QStringLiteral("\r\n") + traco + QStringLiteral("\r\nATIVAR - ")
             + agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral(" - Modelo: ") + ModeloStr()
             + QStringLiteral("\r\n") + traco + QStringLiteral("\r\n"));
    // m_ativo is set before the file is read. Any failure in reading or in VerificaTabelas is
    // undone by Desativar before the error is rethrown.
    m_ativo = true;
    try {
        // Read whatever this object held before: the file is the memory.
        const Memoria memoria(*this, false);
        LeArqINI();
        VerificaTabelas();
    } catch (...) {
        Desativar();
        throw;
    }
}

// Starts a new day at the clock's now. COOInicial takes the current COO, so the document that
// follows (e.g. the X) is the day's first.
void TRURoECFVirtualClass::AbreDia()
{
    GravaLog(QStringLiteral("AbreDia"));
    DiaMovimento = agora();
    COOInicial = fpNumCupom;
}

// Refuses a document when the clock is earlier than the day of movement. Otherwise it advances the
// COO, e.g. from 41 to 42 for this document, and writes the file in the same guarded step.
void TRURoECFVirtualClass::AbreDocumento()
{
    GravaLog(QStringLiteral("AbreDocumento"));
    const QDateTime agora_ = agora();
    if (agora_ < DiaMovimento)
        throw ERURoECFErro(QStringLiteral("Erro ! A Data: %1‚ maior do que a Data atual: %2")
                               .arg(DiaMovimento.date().toString(QStringLiteral("dd/MM/yyyy")),
                                    agora_.date().toString(QStringLiteral("dd/MM/yyyy"))));
    Guardado([&] {
        ++fpNumCupom;
        COOFinal = fpNumCupom;
        AbreDocumentoVirtual();
        GravaArqINI();
    });
}

// Returns the printer's state. It is estNaoInicializada when not activated; otherwise it is
// brought up to date with the clock and saved if it changed.
TRURoECFEstado TRURoECFVirtualClass::Estado()
{
    const Memoria memoria(*this);
    if (!m_ativo)
        return estNaoInicializada;
    const TRURoECFEstado antes = fpEstado;
    // A later day: a blocked printer needs its X; any other state, an open
    // coupon included (it is not kept open into the new day), needs the Z,
    // which cancels that coupon first.
    if (fpEstado >= estLivre && agora().date() > DiaMovimento.date()) {
        if (fpEstado == estBloqueada) {
            SetEstadoECFVirtual(estRequerX);
        } else if (fpEstado != estRequerX && fpEstado != estRequerZ) {
            if (CupomAbertoECF(fpEstado))
                CupomDeixadoAberto = fpEstado;
            SetEstadoECFVirtual(estRequerZ);
        }
    }
    // An uninitialized or unknown state is taken as free.
    if (fpEstado == estNaoInicializada || fpEstado == estDesconhecido)
        SetEstadoECFVirtual(estLivre);
    GetEstadoVirtual();
    // The file is written only when this call changed the state.
    if (fpEstado != antes)
        GravaArqINI();
    // A coupon left open on a past day is answered as open until it is
    // cancelled: whoever asks cancels it (the Z does so first), and nobody
    // takes the free printer at its number for a coupon closed.
    const TRURoECFEstado resposta = CupomDeixadoAberto != estLivre ? CupomDeixadoAberto : fpEstado;
    GravaLog(QStringLiteral("GetEstado ") + NomeEstadoECF(resposta));
    return resposta;
}

void TRURoECFVirtualClass::EnviaConsumidorVirtual() { Consumidor.SetEnviado(true); }

// ---- Loading the tables (the readers are in LeiturasVirtual.cpp) ----

void TRURoECFVirtualClass::CarregaAliquotas() { const Memoria memoria(*this); GravaLog(QStringLiteral("CarregaAliquotas")); LeArqINI(); }
void TRURoECFVirtualClass::CarregaFormasPagamento() { const Memoria memoria(*this); GravaLog(QStringLiteral("CarregaFormasPagamento")); LeArqINI(); }
void TRURoECFVirtualClass::CarregaRelatoriosGerenciais()
{
    const Memoria memoria(*this);
    GravaLog(QStringLiteral("CarregaRelatoriosGerenciais"));
    LeArqINI();
}
void TRURoECFVirtualClass::CarregaComprovantesNaoFiscais()
{
    const Memoria memoria(*this);
    GravaLog(QStringLiteral("CarregaComprovantesNaoFiscais"));
    LeArqINI();
}

TRURoECFAliquota &TRURoECFVirtualClass::aliquotaDoItem(const TRURoECFVirtualClassItemCupom &item)
{
    // AliqPos is used as a position in the current aliquota table, so it must lie within it.
    return *GetAliquotas()->Objects(item.AliqPos);
}

// ---- The sale ----
void TRURoECFVirtualClass::AbreCupom()
{
    // The Memoria spans the check and the guarded steps. AbreDocumento inside them writes the file
    // once for the whole opening.
    const Memoria memoria(*this);
    GravaLog(QStringLiteral("AbreCupom"));
    // Refuses a coupon when the printer's state does not allow one; nothing has changed yet.
    TRURoECFClass::TestaPodeAbrirCupom();
    Guardado([&] {
        ZeraCupom();
        SetEstadoECFVirtual(estVenda);
        ++fpNumCCF;
        EnviaConsumidorVirtual();
        AbreDocumento();
    });
}

void TRURoECFVirtualClass::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                                     const Decimal &qtd, const Decimal &valorUnitario,
                                     const Decimal &valorDescontoAcrescimo, const QString &unidade,
                                     const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                                     int codDepartamento)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    if (fpEstado != estVenda)
        throw ERURoECFErro(QStringLiteral("O Estado nao é \"VENDA\" Cupom não Aberto"));
    // All checks come before Guardado, so a refused item changes nothing.
    if (qtd <= Decimal() || valorUnitario <= Decimal() || descricao.isEmpty() || codigo.isEmpty())
        throw ERURoECFErro(QStringLiteral("Erro. Parâmetros inválidos."));
    TRURoECFAliquota *aliquota = AchaICMSIndice(aliquotaICMS);
    if (!aliquota)
        throw ERURoECFErro(QStringLiteral("Aliquota %1 Inválida").arg(aliquotaICMS));
    Guardado([&] {
        TRURoECFVirtualClassItemCupom *item = Cupom.VendeItem(codigo, descricao, qtd, valorUnitario, Decimal(),
                                                              *aliquota, unidade, codDepartamento);
        // The gross total of the item goes into the grand total and gross sale, and its net value
        // into the totaliser. With an item discount or surcharge, DescontoAcrescimoItemAnterior
        // writes the file; otherwise it is written here.
        fpGrandeTotal += item->ValorTotal();
        fpVendaBruta += item->ValorTotal();
        aliquota->Total += item->ValorLiquido();
        VendeItemVirtual(*item);
        if (valorDescontoAcrescimo > Decimal())
            DescontoAcrescimoItemAnterior(valorDescontoAcrescimo, descontoAcrescimo, tipoDescontoAcrescimo, 0);
        else
            GravaArqINI();
    });
}

void TRURoECFVirtualClass::DescontoAcrescimoItemAnterior(const Decimal &valor, const QString &letra,
                                                         const QString &tipo, int numItem)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    if (fpEstado != estVenda)
        throw ERURoECFErro(QStringLiteral("O Estado nao é \"VENDA\""));
    // numItem 0 means the last item sold. Each item takes one adjustment only, discount or
    // surcharge.
    if (numItem == 0)
        numItem = Cupom.Itens.Count();
    if (Cupom.Itens.Vazia())
        throw ERURoECFErro(QStringLiteral("Nenhum Item foi vendido ainda"));
    Cupom.VerificaFaixaItem(numItem);
    TRURoECFVirtualClassItemCupom *item = Cupom.Itens.Objects(numItem - 1);
    if (item->DescAcres > Decimal())
        throw ERURoECFErro(QStringLiteral("Item (%1) já recebeu Acréscimo.").arg(zeros(numItem, 3)));
    if (item->DescAcres < Decimal())
        throw ERURoECFErro(QStringLiteral("Item (%1) já recebeu Desconto.").arg(zeros(numItem, 3)));
    const bool desconto = letra.toUpper() == QStringLiteral("D");
    const QString palavra = desconto ? QStringLiteral("DESCONTO") : QStringLiteral("ACRESCIMO");
    Decimal percentual, valorAjuste;
    // With "%", the value is a rate, e.g. 10 on an item of 50.00 gives 5.00. Otherwise it is an
    // amount, and the rate is derived: 5.00 on 50.00 gives 10.00. A rate of 100 or more is
    // refused.
    if (tipo == QStringLiteral("%")) {
        percentual = valor;
        valorAjuste = ArredondaECF(item->ValorTotal().multiply(valor).divide(Decimal(100)));
    } else {
        percentual = valor.divide(item->ValorTotal()).multiply(Decimal(100), 2);
        valorAjuste = ArredondaECF(valor);
    }
    if (percentual >= Decimal(100))
        throw ERURoECFErro(palavra + QStringLiteral(" maior do que 99,99%"));
    if (desconto)
        valorAjuste = -valorAjuste;
    // The rate is passed to the printed step only when it was given as a rate.
    if (tipo != QStringLiteral("%"))
        percentual = Decimal();
    Guardado([&] {
        Cupom.DescontoAcrescimoItem(numItem, valorAjuste);
        TRURoECFAliquota &aliquota = aliquotaDoItem(*item);
        const bool iss = aliquota.Tipo() == u'S';
        // A surcharge adds to the grand total and gross sale. A discount is only counted in the
        // discounts, because the gross figures stay at the undiscounted value. The totaliser moves
        // by the adjustment, never below zero.
        if (valorAjuste >= Decimal()) {
            (iss ? fpTotalAcrescimosISSQN : fpTotalAcrescimos) += valorAjuste;
            fpGrandeTotal += valorAjuste;
            fpVendaBruta += valorAjuste;
        } else {
            (iss ? fpTotalDescontosISSQN : fpTotalDescontos) += valorAjuste.abs();
        }
        aliquota.Total = std::max(Decimal(), aliquota.Total + valorAjuste);
        DescontoAcrescimoItemAnteriorVirtual(*item, percentual);
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::VerificaPodeCancelarCupom(int)
{
    GravaLog(QStringLiteral("VerificaPodeCancelarCupom"));
    // A coupon left open on a past day is judged by the state it was left in.
    const TRURoECFEstado estado = CupomDeixadoAberto != estLivre ? CupomDeixadoAberto : fpEstado;
    // Refuses unless there is a coupon or non-fiscal receipt with items, or one is open.
    if (Cupom.Itens.Vazia() && estado != estVenda && Cupom.CNFs.Vazia() && estado != estNaoFiscal)
        throw ERURoECFErro(QStringLiteral("Último Documento não é Cupom"));
}

void TRURoECFVirtualClass::CancelaCupom(int numCOOCancelar)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    // When QuandoCancelarCupom is set, it replaces the built-in check and may forbid the
    // cancellation.
    if (QuandoCancelarCupom) {
        bool PermiteCancelamento = true;
        QuandoCancelarCupom(numCOOCancelar, Cupom, PermiteCancelamento);
        if (!PermiteCancelamento)
            throw ERURoECFErro(QStringLiteral("Cancelamento não permitido pela aplicação"));
    } else {
        VerificaPodeCancelarCupom(numCOOCancelar);
    }
    Guardado([&] {
        const bool naoFiscal = !Cupom.CNFs.Vazia();
        // Estado() may turn a past day into estRequerZ and record the open coupon in
        // CupomDeixadoAberto.
        const TRURoECFEstado estado = Estado();
        // A coupon left open on a past day is still a coupon cancelled open.
        bool aberto = CupomAbertoECF(estado) || CupomDeixadoAberto != estLivre;
        const int cooCupom = fpNumCupom;
        // Cancelling a closed coupon issues a new document with its own COO. An open coupon is
        // cancelled under its own number.
        if (!aberto)
            ++fpNumCupom;
        const int coo = fpNumCupom;
        CancelaCupomVirtual();
        // If CancelaCupomVirtual moved the COO, the cancellation is counted as that of a closed
        // coupon.
        if (fpNumCupom != coo)
            aberto = false;
        // An open fiscal coupon's items were never registered, because FechaCupom does that, so
        // they are registered now as cancelled under its COO. A closed coupon's registered items
        // are marked cancelled. Both reach the Sintegra records as CANC.
        if (!naoFiscal) {
            if (aberto)
                RegistraItensDia(cooCupom, true);
            else
                CancelaItensDia(cooCupom);
        }
        // The subtotal adjustment is reversed from the day's totals. A discount is added back so
        // the cancelled amount is gross, e.g. a SubTotal() of 90.00 with a subtotal discount of
        // 10.00 gives bruto 100.00.
        Decimal bruto = Cupom.SubTotal(), brutoISSQN = Cupom.SubTotalISSQN();
        if (Cupom.DescAcresSubtotal() >= Decimal()) {
            fpTotalAcrescimos -= Cupom.DescontoAcrescimo();
            fpTotalAcrescimosISSQN -= Cupom.DescontoAcrescimoISSQN();
        } else {
            fpTotalDescontos -= Cupom.DescontoAcrescimo().abs();
            fpTotalDescontosISSQN -= Cupom.DescontoAcrescimoISSQN().abs();
            bruto += Cupom.DescontoAcrescimo().abs();
            brutoISSQN += Cupom.DescontoAcrescimoISSQN().abs();
        }
        // A coupon subtotalized with per-rate entries has its totalisers reversed from those
        // entries. Otherwise each item's net value is taken from its totaliser, so no value is
        // taken twice. Totals are rounded and never go below zero.
        const bool tinhaAliquotas = !Cupom.Aliquotas.Vazia();
        for (int i = 0; i < Cupom.Aliquotas.Count(); ++i) {
            const TRURoECFVirtualClassAliquotaCupom *e = Cupom.Aliquotas.Objects(i);
            TRURoECFAliquota &a = *GetAliquotas()->Objects(e->AliqPos);
            a.Total = std::max(Decimal(), (a.Total - e->TotalLiquido()).round(2));
        }
        for (int i = 0; i < Cupom.Itens.Count(); ++i) {
            const TRURoECFVirtualClassItemCupom *item = Cupom.Itens.Objects(i);
            if (item->Qtd <= Decimal())
                continue;
            TRURoECFAliquota &a = aliquotaDoItem(*item);
            const bool iss = a.Tipo() == u'S';
            if (!tinhaAliquotas)
                a.Total = std::max(Decimal(), (a.Total - item->ValorLiquido()).round(2));
            // Item adjustments are reversed the same way. An item discount also returns to the
            // gross amount counted as cancelled.
            if (item->DescAcres > Decimal()) {
                (iss ? fpTotalAcrescimosISSQN : fpTotalAcrescimos) -= item->DescAcres;
            } else if (item->DescAcres < Decimal()) {
                (iss ? fpTotalDescontosISSQN : fpTotalDescontos) -= item->DescAcres.abs();
                (iss ? brutoISSQN : bruto) += item->DescAcres.abs();
            }
        }
        // The amount goes into one of three groups: non-fiscal receipt, coupon cancelled open, or
        // coupon cancelled after closing.
        if (naoFiscal) {
            ++CNFCancelados;
            CNFCanceladosTotal += bruto + brutoISSQN;
        } else if (aberto) {
            ++CuponsCanceladosEmAberto;
            CuponsCanceladosEmAbertoTotal += bruto;
            CuponsCanceladosEmAbertoTotalISSQN += brutoISSQN;
        } else {
            ++CuponsCancelados;
            CuponsCanceladosTotal += bruto;
            CuponsCanceladosTotalISSQN += brutoISSQN;
        }
        // Each payment's value comes off its form, found through its position as a two-digit
        // index. A form that is not found is skipped.
        for (int i = 0; i < Cupom.Pagamentos.Count(); ++i) {
            const TRURoECFVirtualClassPagamentoCupom *p = Cupom.Pagamentos.Objects(i);
            if (TRURoECFFormaPagamento *f = AchaFPGIndice(zeros(p->PosFPG, 2)))
                f->Total = std::max(Decimal(), (f->Total - p->ValorPago).round(2));
        }
        for (int i = 0; i < Cupom.CNFs.Count(); ++i) {
            const TRURoECFVirtualClassCNFCupom *c = Cupom.CNFs.Objects(i);
            // A receipt whose position is past the end of the table is skipped.
            if (c->PosCNF < GetComprovantesNaoFiscais()->Count()) {
                TRURoECFComprovanteNaoFiscal &k = *GetComprovantesNaoFiscais()->Objects(c->PosCNF);
                k.Total = std::max(Decimal(), (k.Total - c->Valor).round(2));
            }
        }
        // The printer is free and nothing is left open.
        ZeraCupom();
        CupomDeixadoAberto = estLivre;
        // On a past day the next reading turns this into estRequerZ again.
        SetEstadoECFVirtual(estLivre);
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::CancelaCupomDeixadoAberto()
{
    // Estado() is read first because it is what records a coupon left open on a past day.
    Estado();
    if (CupomDeixadoAberto != estLivre)
        CancelaCupom(0);
}

void TRURoECFVirtualClass::CancelaItemVendido(int numItem)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    if (fpEstado != estVenda)
        throw ERURoECFErro(QStringLiteral("O Estado nao é \"VENDA\""));
    if (Cupom.Itens.Vazia())
        throw ERURoECFErro(QStringLiteral("Nenhum Item foi vendido ainda"));
    Cupom.VerificaFaixaItem(numItem);
    TRURoECFVirtualClassItemCupom *item = Cupom.Itens.Objects(numItem - 1);
    // A quantity of zero marks an item already cancelled. RegistraItensDia also skips such items.
    if (item->Qtd == Decimal())
        throw ERURoECFErro(QStringLiteral("Item (%1) já foi cancelado.").arg(zeros(numItem, 3)));
    Guardado([&] {
        CancelaItemVendidoVirtual(numItem);
        // The values are read before Cupom.CancelaItem changes the item. An item with a surcharge
        // counts as cancelled at its net value, any other at its gross value. Its adjustment comes
        // off the day's totals, and its net value comes off the totaliser.
        const Decimal liquido = item->ValorLiquido();
        const Decimal bruto = item->ValorTotal();
        const Decimal descAcres = item->DescAcres;
        TRURoECFAliquota &aliquota = aliquotaDoItem(*item);
        const bool iss = aliquota.Tipo() == u'S';
        Cupom.CancelaItem(numItem);
        (iss ? CuponsCanceladosEmAbertoTotalISSQN : CuponsCanceladosEmAbertoTotal) +=
            descAcres > Decimal() ? liquido : bruto;
        if (descAcres > Decimal())
            (iss ? fpTotalAcrescimosISSQN : fpTotalAcrescimos) -= descAcres;
        else if (descAcres < Decimal())
            (iss ? fpTotalDescontosISSQN : fpTotalDescontos) -= descAcres.abs();
        aliquota.Total = std::max(Decimal(), aliquota.Total - liquido);
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::SubtotalizaCupom(const Decimal &descontoAcrescimo, const QString &mensagemRodape)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    if (fpEstado != estVenda && fpEstado != estNaoFiscal)
        throw ERURoECFErro(QStringLiteral("O Estado nao é \"VENDA\" Cupom não Aberto"));
    // A coupon with no value left cannot be subtotalized.
    if (Subtotal() <= Decimal())
        throw ERURoECFErro(QStringLiteral("Nenhum Item foi vendido ainda"));
    Guardado([&] {
        Cupom.SetDescAcresSubtotal(descontoAcrescimo);
        SetEstadoECFVirtual(estPagamento);
        // A surcharge on the subtotal also raises the gross sale and grand total; a discount is
        // only counted in the discounts.
        if (descontoAcrescimo >= Decimal()) {
            fpTotalAcrescimos += Cupom.DescontoAcrescimo();
            fpTotalAcrescimosISSQN += Cupom.DescontoAcrescimoISSQN();
            fpVendaBruta += descontoAcrescimo;
            fpGrandeTotal += descontoAcrescimo;
        } else {
            fpTotalDescontos += Cupom.DescontoAcrescimo().abs();
            fpTotalDescontosISSQN += Cupom.DescontoAcrescimoISSQN().abs();
        }
        // With per-rate entries, each totaliser is recalculated: the items' net values come off it
        // and the entries' net totals, with the apportioned subtotal adjustment, go on it.
        if (!Cupom.Aliquotas.Vazia()) {
            for (int i = 0; i < Cupom.Itens.Count(); ++i) {
                const TRURoECFVirtualClassItemCupom *item = Cupom.Itens.Objects(i);
                TRURoECFAliquota &a = aliquotaDoItem(*item);
                a.Total = std::max(Decimal(), a.Total - item->ValorLiquido());
            }
            for (int i = 0; i < Cupom.Aliquotas.Count(); ++i) {
                const TRURoECFVirtualClassAliquotaCupom *e = Cupom.Aliquotas.Objects(i);
                TRURoECFAliquota &a = *GetAliquotas()->Objects(e->AliqPos);
                a.Total = std::max(Decimal(), a.Total + e->TotalLiquido());
            }
        }
        SubtotalizaCupomVirtual(mensagemRodape);
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::EfetuaPagamento(const QString &codFormaPagto, const Decimal &valor,
                                           const QString &observacao, bool, int)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    if (fpEstado != estPagamento)
        throw ERURoECFErro(QStringLiteral("O Estado nao é \"PAGAMENTO\""));
    if (Subtotal() <= TotalPago())
        throw ERURoECFErro(QStringLiteral("Total pago já foi atingido Cupom deve ser encerrado"));
    TRURoECFFormaPagamento *forma = AchaFPGIndice(codFormaPagto);
    if (!forma)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento %1 Inválida").arg(codFormaPagto));
    // Form "00" (TROCO) gives position 0 and is refused for payments.
    const int pos = forma->Indice.toInt();
    if (pos <= 0)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento %1-%2 não pode ser usada para Pagamentos")
                               .arg(forma->Indice, forma->Descricao));
    Guardado([&] {
        TRURoECFVirtualClassPagamentoCupom *p = Cupom.EfetuaPagamento(observacao, pos, valor);
        forma->Total += p->ValorPago.round(2);
        // When payments exceed the subtotal, the difference is change. E.g. a subtotal of 37.50
        // paid with 50.00 gives 12.50, added to TROCO and recorded as a negative payment.
        const Decimal troco = Cupom.SubTotalCupom() <= Cupom.TotalPago()
                                  ? (Cupom.TotalPago() - Cupom.SubTotalCupom()).round(2)
                                  : Decimal();
        if (troco > Decimal()) {
            GetFormasPagamento()->Objects(0)->Total += troco;
            Cupom.EfetuaPagamento(QStringLiteral("TROCO"), 0, -troco);
        }
        EfetuaPagamentoVirtual(*p);
        GravaArqINI();
    });
}

void TRURoECFVirtualClass::FechaCupom(const QString &observacao, int indiceBMP)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    if (fpEstado != estPagamento)
        throw ERURoECFErro(QStringLiteral("O Estado nao é \"PAGAMENTO\", não houve SubTotal"));
    // Up to 0.001 short is accepted as paid.
    if (Subtotal() - TotalPago() > Decimal::fromString(u"0.001"))
        throw ERURoECFErro(QStringLiteral("Total Pago é inferior ao Total do Cupom"));
    QString obs = observacao;
    // CRLF is first reduced to LF and then every LF made CRLF, so existing CRLF pairs are not
    // doubled.
    obs.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    Guardado([&] {
        EnviaConsumidorVirtual();
        FechaCupomVirtual(obs, indiceBMP);
        // Only a fiscal coupon's items are registered for the day, under the COO of the coupon
        // being closed.
        if (Cupom.CNFs.Vazia())
            RegistraItensDia(fpNumCupom, false);
        SetEstadoECFVirtual(estLivre);
        GravaArqINI();
    });
}

// ---- The day ----
void TRURoECFVirtualClass::LeituraX()
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    // Outside estRequerX, the reading is allowed only where a coupon could be opened.
    if (fpEstado != estRequerX)
        TRURoECFClass::TestaPodeAbrirCupom();
    const TRURoECFEstado lido = Estado();
    Guardado([&] {
        ZeraCupom();
        ++LeiturasX;
        SetEstadoECFVirtual(estLivre);
        // When the X follows a day that required Z or X, a new day opens before the X takes its
        // COO.
        if (lido == estRequerZ || lido == estRequerX)
            AbreDia();
        LeituraXVirtual();
        AbreDocumento();
    });
}

void TRURoECFVirtualClass::ReducaoZ(const QDateTime &dataHora)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    // A coupon left open is cancelled before the day closes, so the day
    // counts it as cancelled and not as sold.
    CancelaCupomDeixadoAberto();
    const TRURoECFEstado estado = Estado();
    if (estado == estBloqueada)
        throw ERURoECFErro(QStringLiteral("Dia já foi fechado. Redução Z já emitida"));
    if (estado != estLivre && estado != estRequerZ)
        throw ERURoECFErro(QStringLiteral("O Estado não é \"LIVRE\" Cancele o último Documento"));
    Guardado([&] {
        // The day's records first: a Z refused after them writes them again.
        GravaRegistrosSintegraDia();
        ZeraCupom();
        ++ReducoesZ;
        ReducaoZVirtual(dataHora);
        ItensDia.clear();
        // A Z for a past day frees the printer for today. A Z on the same day blocks it until
        // Estado sees a later day and asks for the X.
        if (fpEstado == estRequerZ) {
            SetEstadoECFVirtual(estLivre);
            DiaMovimento = agora();
            // The new day begins after this Z.
            COOInicial = fpNumCupom + 1;
        } else {
            SetEstadoECFVirtual(estBloqueada);
        }
        // Only the day's figures reset. Grand total, COO, CRZ and CRO carry on.
        NumCER = 0;
        fpVendaBruta = fpTotalDescontos = fpTotalDescontosISSQN = fpTotalAcrescimos = fpTotalAcrescimosISSQN = Decimal();
        CNFCancelados = CuponsCancelados = CuponsCanceladosEmAberto = 0;
        CNFCanceladosTotal = CuponsCanceladosTotal = CuponsCanceladosTotalISSQN = Decimal();
        CuponsCanceladosEmAbertoTotal = CuponsCanceladosEmAbertoTotalISSQN = Decimal();
        for (int i = 0; i < GetAliquotas()->Count(); ++i)
            GetAliquotas()->Objects(i)->Total = Decimal();
        for (int i = 0; i < GetFormasPagamento()->Count(); ++i)
            GetFormasPagamento()->Objects(i)->Total = Decimal();
        for (int i = 0; i < GetComprovantesNaoFiscais()->Count(); ++i) {
            GetComprovantesNaoFiscais()->Objects(i)->Total = Decimal();
            GetComprovantesNaoFiscais()->Objects(i)->Contador = 0;
        }
        for (int i = 0; i < GetRelatoriosGerenciais()->Count(); ++i)
            GetRelatoriosGerenciais()->Objects(i)->Contador = 0;
        // The Z's own document takes its COO and writes the file, the single write of the whole Z.
        AbreDocumento();
    });
}

// ---- The component ----
TRURoECFVirtual::TRURoECFVirtual(TRURoComponent *AOwner)
    : TRURoECFDono(AOwner)
{
    // Each component owns its own driver, built here.
    CriaECFVirtualClass();
}

TRURoECFVirtual::~TRURoECFVirtual()
{
    // If the linked ECF still runs this driver, it is deactivated, with errors ignored because a
    // destructor must not throw, and set to no model. The link is always cleared.
    if (auto *ecf = dynamic_cast<TRURoECF *>(m_ecf)) {
        if (ecf->ECF() == m_driver.get()) {
            try {
                ecf->Desativar();
            } catch (...) {
            }
            ecf->SetModelo(ecfNenhum);
        }
        ecf->SetECFVirtualLigado(nullptr);
    }
}

void TRURoECFVirtual::CriaECFVirtualClass() { m_driver = std::make_unique<TRURoECFVirtualClass>(this); }

TRURoECFComponente *TRURoECFVirtual::Componente() const { return dynamic_cast<TRURoECFComponente *>(m_ecf); }

void TRURoECFVirtual::SetECF(TRURoComponent *Value)
{
    // Only a TRURoECF can be linked. The old ECF loses its free notification and its link before
    // the new one is linked and gives the driver its device.
    if (Value && Value != m_ecf && !dynamic_cast<TRURoECF *>(Value))
        throw kv::BaseException(QStringLiteral("RURoVirtual.ECF deve ser do tipo TRURoECF"));
    if (auto *antigo = dynamic_cast<TRURoECF *>(m_ecf)) {
        RemoveFreeNotification(antigo);
        if (antigo->ECFVirtual())
            antigo->SetECFVirtualLigado(nullptr);
    }
    m_ecf = Value;
    if (auto *novo = dynamic_cast<TRURoECF *>(Value)) {
        FreeNotification(novo);
        novo->SetECFVirtualLigado(this);
        m_driver->SetDevice(novo->Device());
    }
}

void TRURoECFVirtual::Notification(TRURoComponent *AComponent, TOperation Operation)
{
    TRURoECFDono::Notification(AComponent, Operation);
    // When the linked ECF is removed, the link and the driver's device are cleared so neither
    // points to the freed object.
    if (Operation == opRemove && AComponent == m_ecf) {
        m_ecf = nullptr;
        m_driver->SetDevice(nullptr);
    }
}
