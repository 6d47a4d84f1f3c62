// The EscECF driver's memories: the data of the last reduction Z (from the
// printer's register, from its fiscal-memory reading on a Bematech that
// answers another reduction, and from the Epson counters' register), the
// fiscal-memory readings, and the memory files, which the maker's own
// driver produces while it borrows the device.
#include "ecf/escecf/TRURoECFEscECF.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/bematech/TRURoECFBematech.h"
#include "ecf/daruma/TRURoECFDaruma.h"
#include "ecf/epson/TRURoECFEpson.h"
#include "platform/device/TRURoDevice.h"

#include <QLocale>

#include <algorithm>
#include <functional>

namespace {

// Parses the trimmed text as an integer and returns padrao when it is not one, so " 42 " gives 42
// and "4a" or an empty field gives padrao.
qint64 inteiro(const QString &texto, qint64 padrao)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? v : padrao;
}

// A register amount: cents, 0 when the field is no number.
kv::Decimal valor(const QString &campo)
{
    // The field's digits are cents: "1999" becomes 19.99 at two decimals, and a field that is not
    // a number gives 0 rather than an error.
    bool ok = false;
    const qint64 v = campo.trimmed().toLongLong(&ok);
    return ok ? kv::Decimal(v).divide(kv::Decimal(100), 2) : kv::Decimal(0);
}

// Adds a found amount to a total still unset (below 0) or already summed.
void soma(kv::Decimal &total, const kv::Decimal &achado)
{
    // A total below zero counts as not yet found, so it is reset before adding: an unset -1 plus a
    // found 5.00 gives 5.00, not 4.00.
    if (total < kv::Decimal(0))
        total = kv::Decimal(0);
    total = total + achado;
}

// The serial settings as SetParamsString reads them.
QString parametrosSerial(const TRURoDevice &d)
{
    // Parity, Stop and HandShake() are used directly as indices into these tables, so each table's
    // order follows those values.
    static const char paridades[] = {'N', 'O', 'E', 'M', 'S'};
    static const char *const paradas[] = {"1", "1.5", "2"};
    static const char *const handShakes[] = {"NENHUM", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
    // LiberaECFFabricante passes the text after the port and the colon back to SetParamsString, so
    // this format must stay readable by it.
    return QStringLiteral("BAUD=%1 DATA=%2 PARITY=%3 STOP=%4 HANDSHAKE=%5 SENDBYTESINTERVAL=%6")
        .arg(d.Baud)
        .arg(d.Data)
        .arg(QLatin1Char(paridades[d.Parity]))
        .arg(QLatin1StringView(paradas[d.Stop]))
        .arg(QLatin1StringView(handShakes[d.HandShake()]))
        .arg(d.SendBytesInterval);
}

// The six non-taxed totals of a reduction with the prefix of their names.
void cadaNaoTributado(TRURoECFDadosRZ &rz, const std::function<void(kv::Decimal &, const char *)> &f)
{
    // Each total goes with the prefix of its totalizer names; callers add 1 to 3 to the prefix, so
    // "F" looks for F1, F2 and F3.
    f(rz.TotalSubstituicaoTributaria, "F");
    f(rz.TotalNaoTributado, "N");
    f(rz.TotalIsencao, "I");
    f(rz.TotalSubstituicaoTributariaISSQN, "FS");
    f(rz.TotalNaoTributadoISSQN, "NS");
    f(rz.TotalIsencaoISSQN, "IS");
}

} // namespace

// Scans the last response for a field equal to nome that is followed by a rate and an amount, and
// returns the amount of the first one whose rate equals aliquota. It returns -1 when nothing
// matches. The loop stops two fields before the end, so i + 1 and i + 2 always exist.
kv::Decimal TRURoECFEscECF::AchaTotalRZ(const QString &nome, const kv::Decimal &aliquota) const
{
    const QStringList &p = Resposta.Params;
    for (qsizetype i = 0; i + 2 < p.size(); ++i) {
        if (p.at(i) != nome)
            continue;
        // On a Daruma, a zero rate (the non-taxed totals) takes the amount without checking the
        // rate field.
        if (EhDaruma() && aliquota.isZero())
            return valor(p.at(i + 1));
        const QString texto = p.at(i + 1).trimmed();
        kv::Decimal taxa(0);
        // A rate with a separator is decimal text, so "18,00" reads as 18.00. Digits alone are
        // hundredths, so "1800" also reads as 18.00. Both forms then compare equal to an 18% rate.
        if (texto.contains(u'.') || texto.contains(u',')) {
            QString t = texto;
            t.replace(u',', u'.');
            if (!kv::Decimal::tryParse(t, &taxa))
                taxa = kv::Decimal(0);
        } else {
            taxa = valor(texto);
        }
        if (taxa == aliquota)
            return valor(p.at(i + 2));
    }
    // -1 means not found; callers compare against it, because zero is a real total.
    return kv::Decimal(-1);
}

QString TRURoECFEscECF::DadosUltimaReducaoZ()
{
    IniciaDadosRZ();
    TRURoECFAliquotas *aliquotas = GetAliquotas();
    // A CRZ that does not parse gives -1 and stops here, before any register is read.
    const qint64 crz = inteiro(NumCRZ(), -1);
    if (crz < 0)
        throw ERURoECFErro(QStringLiteral("Erro ao obter CRZ atual"));
    const QString registro = QStringLiteral("17|") + QString::number(crz);
    // Register 17 is read up to three times until the answer has a nonzero TBR; an answer that
    // begins with ERRO: throws at once with its own text.
    for (int leitura = 0; leitura < 3; ++leitura) {
        RetornaInfoECF(registro);
        const QString texto = Resposta.Params.join(u'\n');
        if (texto.toUpper().startsWith(QStringLiteral("ERRO:")))
            throw ERURoECFErro(texto);
        if (Resposta.TBR != 0)
            break;
    }
    if (Resposta.TBR == 0)
        throw ERURoECFErro(QStringLiteral("Erro ao obter Dados da Redução Z: ") + QString::number(crz));

    const QStringList p = Resposta.Params;
    // Field 0 is the CRZ that the register actually answered for, which may differ from the one
    // asked for.
    const qint64 f = inteiro(p.value(0), 0);
    TRURoECFDadosRZ &rz = DadosRZ;
    // A Bematech that answers with another reduction is read from its fiscal-memory report
    // instead, and only the grand total comes from register 8.
    if (EhBematech() && f != crz) {
        LeDadosRZMemoriaFiscal(int(crz));
        RetornaInfoECF(QStringLiteral("8"));
        rz.GrandeTotal = valor(campo(3));
    } else {
        rz.NumCRZ = int(f);
        const QDate movimento = QDate::fromString(p.value(1), QStringLiteral("ddMMyyyy"));
        // An invalid date leaves the movement date as IniciaDadosRZ set it.
        if (movimento.isValid())
            rz.SetDataDoMovimento(QDateTime(movimento, QTime(0, 0)));
        rz.DataHoraEmissao = QDateTime::fromString(p.value(2), QStringLiteral("ddMMyyyyhhmmss"));
        rz.NumCRO = int(inteiro(p.value(3), 0));
        rz.NumCOOInicial = p.value(4);
        rz.NumCOO = int(inteiro(p.value(5), 0));
        rz.VendaBruta = valor(p.value(7));
        rz.TotalDescontos = valor(p.value(8));
        rz.TotalAcrescimos = valor(p.value(9));
        rz.TotalCancelamentos = valor(p.value(10));
        rz.TotalDescontosISSQN = valor(p.value(11));
        rz.TotalAcrescimosISSQN = valor(p.value(12));
        rz.TotalCancelamentosISSQN = valor(p.value(13));
        // Each table rate is copied, and its total is replaced by the one found for this
        // reduction; a rate that is not found keeps the total copied from the table. DadosRZ takes
        // ownership through release.
        for (int i = 0; aliquotas && i < aliquotas->Count(); ++i) {
            auto copia = std::make_unique<TRURoECFAliquota>();
            copia->Assign(*aliquotas->Objects(i));
            const kv::Decimal total = AchaTotalRZ(QString(copia->Tipo()), copia->Aliquota);
            if (total != kv::Decimal(-1))
                copia->Total = total;
            rz.AdicionaAliquota(copia.release());
        }
        // For each prefix the totals prefix1 to prefix3 are looked up. A found prefix1 replaces
        // the total outright, and later ones are added, so N1 = 2.00, N2 missing and N3 = 1.50
        // give 3.50.
        const auto naoTributados = [this](kv::Decimal &total, const char *prefixo) {
            for (int k = 1; k <= 3; ++k) {
                const kv::Decimal achado = AchaTotalRZ(QString::fromLatin1(prefixo) + QString::number(k), 0);
                if (achado != kv::Decimal(-1)) {
                    if (k == 1)
                        total = achado;
                    else
                        soma(total, achado);
                }
            }
        };
        cadaNaoTributado(rz, naoTributados);

        if (EhEpson()) {
            // The Epson counters register for this CRZ is a flat list of blocks, each led by its
            // entry count; the walk skips blocks by reading those counts.
            RetornaInfoECF(QStringLiteral("99|30&") + QString::number(crz));
            const QStringList &q = Resposta.Params;
            // Indices outside the list read as 0, so a short answer gives zero counters instead of
            // failing.
            const auto n = [&q](qsizetype i) { return i >= 0 && i < q.size() ? inteiro(q.at(i), 0) : 0; };
            const qint64 limite = q.size();
            // Skips a block of fator fields per entry plus mais, with the count read at i. Counts
            // are clamped to the list size, and the index never passes it. For example, at i = 10
            // with a count of 4, fator 3 and mais 2, the next i is 24.
            const auto avanca = [&](qint64 i, int fator, int mais) {
                return std::min<qint64>(i + fator * std::clamp<qint64>(n(i), 0, limite) + mais, limite);
            };
            // The first block's count sits at field 4 and the block takes 3 fields per entry plus
            // 5, so a count of 2 puts i at 11.
            qint64 i = std::min<qint64>(3 * std::clamp<qint64>(n(4), 0, limite) + 5, limite);
            i = avanca(i, 3, 2);
            i = avanca(i, 3, 2);
            i = avanca(i, 2, 2);
            // After the skipped blocks, the document counters sit at fixed offsets from i.
            rz.NumGNF = int(n(i));
            rz.NumCCF = int(n(i + 3));
            rz.NumCFD = int(n(i + 4));
            rz.NumCCDC = int(n(i + 5));
            rz.NumGRG = int(n(i + 6));
            rz.NumCFC = int(n(i + 8));
            rz.GrandeTotal = valor(q.value(i + 11));
            // The 25 fixed counter fields are skipped before the next two counted blocks.
            i = std::min<qint64>(i + 25, limite);
            i = avanca(i, 3, 2);
            i = avanca(i, 3, 3);
            // There are g ICMS non-taxed totalizers, with the names at i+1..i+g and the amounts at
            // i+g+1..i+2g. With g = 2, the first name's amount is at i+3.
            const qint64 g = std::clamp<qint64>(n(i), 0, limite);
            for (qint64 k = 1; k <= g; ++k) {
                const QString nome = q.value(i + k);
                const kv::Decimal v = valor(q.value(i + k + g));
                if (nome.startsWith(u'F'))
                    soma(rz.TotalSubstituicaoTributaria, v);
                else if (nome.startsWith(u'N'))
                    soma(rz.TotalNaoTributado, v);
                else if (nome.startsWith(u'I'))
                    soma(rz.TotalIsencao, v);
            }
            // Skips the count field and both columns to reach the ISSQN block's count.
            i = std::min<qint64>(i + 2 * g + 1, limite);
            const qint64 m = std::clamp<qint64>(n(i), 0, limite);
            for (qint64 k = 1; k <= m; ++k) {
                const QString nome = q.value(i + k);
                const kv::Decimal v = valor(q.value(i + k + m));
                if (nome.startsWith(QStringLiteral("FS")))
                    soma(rz.TotalSubstituicaoTributariaISSQN, v);
                else if (nome.startsWith(QStringLiteral("NS")))
                    soma(rz.TotalNaoTributadoISSQN, v);
                else if (nome.startsWith(QStringLiteral("IS")))
                    soma(rz.TotalIsencaoISSQN, v);
            }
        } else {
            // Other makers take the grand total from field 3 of register 8.
            RetornaInfoECF(QStringLiteral("8"));
            rz.GrandeTotal = valor(campo(3));
        }
    }
    // The derived totals are computed after every branch, so they reflect whatever fields were
    // filled.
    rz.CalculaTotais();
    return rz.MontaDadosReducaoZ();
}

void TRURoECFEscECF::LeDadosRZMemoriaFiscal(int crz)
{
    QStringList linhas;
    // Reads this single CRZ's fiscal-memory report as text over the serial channel and parses its
    // fixed-width lines. If no line belongs to this CRZ, DadosRZ is left untouched.
    LeituraMemoriaFiscalSerial(crz, crz, linhas, false);
    qsizetype i = 0;
    while (i < linhas.size() && !linhas.at(i).startsWith(QStringLiteral("CRZ")))
        ++i;
    // The CRZ line is the first one, after the CRZ header, that begins with the number padded to
    // four digits; 37 gives "0037".
    const QString chave = QString::number(crz).rightJustified(4, u'0');
    while (i < linhas.size() && !linhas.at(i).startsWith(chave))
        ++i;
    if (i >= linhas.size())
        return;
    TRURoECFDadosRZ &rz = DadosRZ;
    const QString l = linhas.at(i);
    // The columns are fixed: CRZ in 0-3, CRO in 11-13, COO in 16-24, and from column 27 a date
    // read as day, month and year at offsets 0, 3 and 6. A number that does not parse gives -1.
    rz.NumCRZ = int(inteiro(l.mid(0, 4), -1));
    rz.NumCRO = int(inteiro(l.mid(11, 3), -1));
    rz.NumCOO = int(inteiro(l.mid(16, 9), -1));
    const QString data = l.mid(27, 19);
    const QDate d(int(inteiro(data.mid(6, 4), 0)), int(inteiro(data.mid(3, 2), 0)), int(inteiro(data.mid(0, 2), 0)));
    if (d.isValid())
        rz.SetDataDoMovimento(QDateTime(d, QTime(0, 0)));

    // Report amounts use dots for thousands and a comma for decimals, so "1.234,56" gives 1234.56.
    // Text that does not parse gives -1.
    const auto numeroValor = [](QString texto) {
        texto = texto.trimmed().remove(u'.');
        texto.replace(u',', u'.');
        kv::Decimal v;
        return kv::Decimal::tryParse(texto, &v) ? v : kv::Decimal(-1);
    };
    // The CFC is in the first six columns of the second line below the CRZ line, and the gross
    // sales come from column 7.
    if (i + 2 < linhas.size()) {
        const QString l2 = linhas.at(i + 2);
        rz.NumCFC = int(inteiro(l2.mid(0, 6), -1));
        rz.VendaBruta = numeroValor(l2.mid(7));
    }
    QList<QPair<QString, kv::Decimal>> pares;
    // From the third line on, up to a rule of 40 dashes, each line holds two 24-column cells of
    // name=amount. Cells with no = or that begin with one are skipped.
    for (qsizetype j = i + 3; j < linhas.size() && !linhas.at(j).contains(QString(40, u'-')); ++j) {
        for (const QString &parte : {linhas.at(j).mid(0, 24), linhas.at(j).mid(24, 24)}) {
            const qsizetype igual = parte.indexOf(u'=');
            if (igual > 0)
                pares.append({parte.left(igual).trimmed(), numeroValor(parte.mid(igual + 1))});
        }
    }
    // Takes the first pair with that name and removes it, so a repeated name is used once for each
    // lookup; returns -1 when the name is absent.
    const auto tira = [&pares](const QString &nome) {
        for (qsizetype k = 0; k < pares.size(); ++k)
            if (pares.at(k).first == nome) {
                const kv::Decimal v = pares.at(k).second;
                pares.removeAt(k);
                return v;
            }
        return kv::Decimal(-1);
    };
    // A name that is absent or does not parse (-1) keeps the total already in DadosRZ.
    const auto guarda = [](kv::Decimal &total, const kv::Decimal &v) {
        if (v >= kv::Decimal(0))
            total = v;
    };
    guarda(rz.TotalDescontos, tira(QStringLiteral("DT")));
    guarda(rz.TotalDescontosISSQN, tira(QStringLiteral("DS")));
    guarda(rz.TotalAcrescimos, tira(QStringLiteral("AT")));
    guarda(rz.TotalAcrescimosISSQN, tira(QStringLiteral("AS")));
    guarda(rz.TotalCancelamentos, tira(QStringLiteral("CT")));
    guarda(rz.TotalCancelamentosISSQN, tira(QStringLiteral("CS")));
    if (TRURoECFAliquotas *aliquotas = GetAliquotas()) {
        for (int k = 0; k < aliquotas->Count(); ++k) {
            auto copia = std::make_unique<TRURoECFAliquota>();
            copia->Assign(*aliquotas->Objects(k));
            // The report names a rate by its kind letter, the rate formatted as 00.00 with the
            // current locale's decimal point, and a percent sign.
            const QString nome = QString(copia->Tipo())
                                 + copia->Aliquota.format(u"00.00", QLocale().decimalPoint().at(0))
                                 + u'%';
            const kv::Decimal v = tira(nome);
            if (v >= kv::Decimal(0))
                copia->Total = v;
            rz.AdicionaAliquota(copia.release());
        }
    }
    // Unlike the register path, every found prefix1..prefix3 amount is added through soma, so the
    // first one found resets an unset total.
    const auto naoTributados = [&](kv::Decimal &total, const char *prefixo) {
        for (int k = 1; k <= 3; ++k) {
            const kv::Decimal v = tira(QString::fromLatin1(prefixo) + QString::number(k));
            if (v >= kv::Decimal(0))
                soma(total, v);
        }
    };
    cadaNaoTributado(rz, naoTributados);
}

// ---- Fiscal-memory readings ----

void TRURoECFEscECF::leituraMF(int serial, int simplificada, int tipo, const QString &inicio, const QString &fim,
                               QStringList *linhas)
{
    // Command 22 takes the serial flag (the Serial variants pass 1 and collect the text), 1 for a
    // full reading or 2 for a simplified one, 1 for a date range or 2 for a reduction range, then
    // the range.
    Comando.Limpar(22);
    Comando.AddParamInteger(serial);
    Comando.AddParamInteger(simplificada);
    Comando.AddParamInteger(tipo);
    Comando.AddParamString(inicio);
    Comando.AddParamString(fim);
    EnviaComando(QString());
    if (linhas) {
        linhas->clear();
        // The answer's fields are joined, and CRLF is normalized to LF, so each report line
        // becomes one list element.
        QString texto = Resposta.Params.join(QString());
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        *linhas = texto.split(u'\n');
    }
}

void TRURoECFEscECF::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada)
{
    // Dates are sent as ddMMyyyy; the reduction variants send plain numbers.
    leituraMF(0, simplificada ? 2 : 1, 1, dataInicial.toString(QStringLiteral("ddMMyyyy")),
              dataFinal.toString(QStringLiteral("ddMMyyyy")), nullptr);
}

void TRURoECFEscECF::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada)
{
    leituraMF(0, simplificada ? 2 : 1, 2, QString::number(reducaoInicial), QString::number(reducaoFinal), nullptr);
}

void TRURoECFEscECF::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                                QStringList &linhas, bool simplificada)
{
    leituraMF(1, simplificada ? 2 : 1, 1, dataInicial.toString(QStringLiteral("ddMMyyyy")),
              dataFinal.toString(QStringLiteral("ddMMyyyy")), &linhas);
}

void TRURoECFEscECF::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                                bool simplificada)
{
    leituraMF(1, simplificada ? 2 : 1, 2, QString::number(reducaoInicial), QString::number(reducaoFinal), &linhas);
}

// ---- The maker's driver borrowing the device ----

std::unique_ptr<TRURoECFClass> TRURoECFEscECF::CriaECFFabricante()
{
    // Only the Epson branch fills PortaSalva, and LiberaECFFabricante restores the port only when
    // it is set.
    PortaSalva.clear();
    TRURoDevice *d = Device();
    std::unique_ptr<TRURoECFClass> fabricante;
    if (EhBematech()) {
        fabricante = std::make_unique<TRURoECFBematech>(m_componente);
    } else if (EhDaruma()) {
        fabricante = std::make_unique<TRURoECFDaruma>(m_componente);
        // The Daruma driver works the shared device at 115200 baud.
        if (d)
            d->Baud = 115200;
    } else if (EhEpson()) {
        // The settings are kept before the Epson driver sets its own.
        if (d) {
            // The device is closed before its settings are read, and the port, a colon and the
            // settings are kept for the restore.
            d->Desativar();
            PortaSalva = d->Porta() + u':' + parametrosSerial(*d);
        }
        fabricante = std::make_unique<TRURoECFEpson>(m_componente);
        if (d) {
            // The Epson driver then finds the device as USB at 115200 baud.
            d->SetPorta(QStringLiteral("USB"));
            d->Baud = 115200;
        }
    }
    if (fabricante) {
        // The borrowed driver uses the same library folder and log file as EscECF.
        fabricante->PastaDLL = PastaDLL;
        fabricante->ArqLOG = ArqLOG;
    }
    return fabricante;
}

void TRURoECFEscECF::LiberaECFFabricante(std::unique_ptr<TRURoECFClass> &fabricante)
{
    // The maker's driver is destroyed before the port is restored, so it lets go of the device
    // first.
    fabricante.reset();
    if (!PortaSalva.isEmpty()) {
        if (TRURoDevice *d = Device()) {
            if (d->Ativo())
                d->Desativar();
            // The text is split at its first colon: the port is before it and the serial settings
            // are after it.
            const qsizetype dois = PortaSalva.indexOf(u':');
            d->SetPorta(PortaSalva.left(dois));
            d->SetParamsString(PortaSalva.mid(dois + 1));
        }
        PortaSalva.clear();
    }
    // EscECF is activated again whatever the maker was.
    Ativar();
}

void TRURoECFEscECF::emprestaFabricante(const QString &nome, const std::function<void(TRURoECFClass &)> &operacao)
{
    // Builds the maker's driver, deactivates EscECF, runs the operation, then hands the device
    // back before any error from the operation goes on.
    std::unique_ptr<TRURoECFClass> fabricante = CriaECFFabricante();
    // A maker with no driver of its own is reported as not implemented.
    if (!fabricante)
        ErroNaoImplementado(nome);
    // The operation's error is held so the device is restored before it is thrown again.
    std::exception_ptr erro;
    try {
        Desativar();
        operacao(*fabricante);
    } catch (...) {
        erro = std::current_exception();
    }
    // The device goes back first; an error there replaces the operation's.
    LiberaECFFabricante(fabricante);
    if (erro)
        std::rethrow_exception(erro);
}

void TRURoECFEscECF::EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                    const QString &nomeArquivo, const TRURoECFTiposDocumento &documentos)
{
    emprestaFabricante(QStringLiteral("EspelhoMFD_DLL"),
                       [&](TRURoECFClass &f) { f.EspelhoMFD_DLL(dataInicial, dataFinal, nomeArquivo, documentos); });
}

void TRURoECFEscECF::EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                                    const TRURoECFTiposDocumento &documentos)
{
    emprestaFabricante(QStringLiteral("EspelhoMFD_DLL"),
                       [&](TRURoECFClass &f) { f.EspelhoMFD_DLL(cooInicial, cooFinal, nomeArquivo, documentos); });
}

void TRURoECFEscECF::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                    const QString &nomeArquivo, const TRURoECFTiposDocumento &documentos,
                                    int finalidade)
{
    emprestaFabricante(QStringLiteral("ArquivoMFD_DLL"), [&](TRURoECFClass &f) {
        f.ArquivoMFD_DLL(dataInicial, dataFinal, nomeArquivo, documentos, finalidade);
    });
}

void TRURoECFEscECF::ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                                    const TRURoECFTiposDocumento &documentos, int finalidade, int tipoContador)
{
    emprestaFabricante(QStringLiteral("ArquivoMFD_DLL"), [&](TRURoECFClass &f) {
        f.ArquivoMFD_DLL(contInicial, contFinal, nomeArquivo, documentos, finalidade, tipoContador);
    });
}

void TRURoECFEscECF::ArquivoMF_Binario_DLL(const QString &nomeArquivo)
{
    emprestaFabricante(QStringLiteral("ArquivoMF_Binario_DLL"),
                       [&](TRURoECFClass &f) { f.ArquivoMF_Binario_DLL(nomeArquivo); });
}

void TRURoECFEscECF::ArquivoMFD_Binario_DLL(int tipo, const QString &nomeArquivo, const QString &inicial,
                                            const QString &final_)
{
    emprestaFabricante(QStringLiteral("ArquivoMFD_Binario_DLL"),
                       [&](TRURoECFClass &f) { f.ArquivoMFD_Binario_DLL(tipo, nomeArquivo, inicial, final_); });
}

void TRURoECFEscECF::ArquivosMFDDiarios(const QString &pasta, const QString &numSerie, const QDateTime &dataInicial,
                                        const QDateTime &dataFinal)
{
    // An empty serial number is read from the printer now, while EscECF still holds the device.
    const QString serie = numSerie.isEmpty() ? NumSerie() : numSerie;
    // Makers without a driver of their own use the base implementation with the same serial
    // number.
    if (!EhBematech() && !EhDaruma() && !EhEpson()) {
        TRURoECFClass::ArquivosMFDDiarios(pasta, serie, dataInicial, dataFinal);
        return;
    }
    emprestaFabricante(QStringLiteral("ArquivosMFDDiarios"),
                       [&](TRURoECFClass &f) { f.ArquivosMFDDiarios(pasta, serie, dataInicial, dataFinal); });
}
