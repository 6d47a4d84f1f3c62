/*
 * Reads and writes the book choices kept in the Windows registry, builds the nature condition and
 * the query of CFOPs outside a book's list, checks the period and the typed apuration amounts, and
 * reads the software house from an ini file. Each function stands alone; the forms and runs call
 * them in whatever order they need.
 */
#include "fiscal/files/OpcoesLivro.h"

#include "fiscal/files/ConsultaFiscal.h"
#include "platform/db/NumeroDigitado.h"

#include "core/PastaPrograma.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "platform/db/TQuery.h"

#include <QSettings>

namespace kv::fiscal {

namespace {

// The registry value names, one per field of ConfiguracoesLivro.
const QString DtiSintegra = QStringLiteral("DtiSintegra");
const QString DtfSintegra = QStringLiteral("DtfSintegra");
const QString EspSintegra = QStringLiteral("EspSintegra");
const QString FinSintegra = QStringLiteral("FinSintegra");
const QString ModNFSintegra = QStringLiteral("ModNFSintegra");
const QString ModNFdevSintegra = QStringLiteral("ModNFdevSintegra");
const QString DirSintegra = QStringLiteral("DirSintegra");

} // namespace

ConfiguracoesLivro ConfiguracoesLivro::Le()
{
    // Each value is read only when its name exists, so an absent value leaves its optional empty
    // instead of giving it a default.
    TRegistroWindows reg;
    ConfiguracoesLivro c;
    if (reg.ExisteValor(DtiSintegra))
        c.inicio = reg.LerData(DtiSintegra, {}).date();
    if (reg.ExisteValor(DtfSintegra))
        c.fim = reg.LerData(DtfSintegra, {}).date();
    if (reg.ExisteValor(EspSintegra))
        c.especie = reg.LerTexto(EspSintegra);
    if (reg.ExisteValor(FinSintegra))
        c.finalidade = reg.LerInteiro(FinSintegra);
    if (reg.ExisteValor(ModNFSintegra))
        c.modeloNF = reg.LerTexto(ModNFSintegra);
    if (reg.ExisteValor(ModNFdevSintegra))
        c.modeloNFDev = reg.LerTexto(ModNFdevSintegra);
    if (reg.ExisteValor(DirSintegra))
        c.pasta = reg.LerTexto(DirSintegra);
    return c;
}

void ConfiguracoesLivro::Grava() const
{
    TRegistroWindows reg;
    // Only set values are written; an empty optional leaves what the registry already holds. Dates
    // are stored at midnight.
    if (inicio)
        reg.GravarData(DtiSintegra, QDateTime(*inicio, QTime(0, 0)));
    if (fim)
        reg.GravarData(DtfSintegra, QDateTime(*fim, QTime(0, 0)));
    if (especie)
        reg.GravarTexto(EspSintegra, *especie);
    if (finalidade)
        reg.GravarInteiro(FinSintegra, *finalidade);
    if (modeloNF)
        reg.GravarTexto(ModNFSintegra, *modeloNF);
    if (modeloNFDev)
        reg.GravarTexto(ModNFdevSintegra, *modeloNFDev);
    if (pasta)
        reg.GravarTexto(DirSintegra, *pasta);
    reg.Fechar();
}

QString FiltroNatureza(int natureza)
{
    // Index 1 keeps entries ('E') and 2 keeps exits ('S'); 0 or any other index, -1 included, adds
    // no condition. The blanks at both ends let the text be appended between other conditions.
    switch (natureza) {
    case 1:
        return QStringLiteral(" and opnfnat = 'E' ");
    case 2:
        return QStringLiteral(" and opnfnat = 'S' ");
    default:
        return QString();
    }
}

QString VerificaPeriodo(const QDate &inicio, const QDate &fim)
{
    // Equal dates are a valid one-day period; only fim before inicio gives the message.
    return fim < inicio ? QStringLiteral("A data inicial deve ser anterior ou igual a data final.") : QString();
}

QList<QPair<int, QString>> CFOPsForaDaLista(int empresa, const QDate &inicio, const QDate &fim, const QString &lista)
{
    QList<QPair<int, QString>> cfops;
    // The list is concatenated between "not in" and "group by", so it must carry its own
    // parentheses; the cast to date makes the whole last day count. The three parameters bind in
    // order to inicio, fim and empresa.
    auto q = AbreConsulta(QStringLiteral("select cfopcod, cfopdes from nf join nfi on nfcod = nfinfcod "
                                         "join cfop on nficfopcod = cfopcod "
                                         "where cast(nfcadhorario as date) between :0 and :1 and nfempparcod = :2 "
                                         "and cfopcod not in")
                              + lista + QStringLiteral("group by cfopcod, cfopdes order by cfopcod"),
                          QVariantList{inicio, fim, empresa});
    for (; !q->Eof(); q->Next()) {
        QString des = Txt(*q, "cfopdes");
        // A 60-character description becomes its first 50 characters plus "...", 53 in all.
        if (des.size() > 50)
            des = des.left(50) + QStringLiteral("...");
        cfops.append({Int(*q, "cfopcod"), des});
    }
    return cfops;
}

QString PerguntaCFOPs(const QString &titulo, const QList<QPair<int, QString>> &cfops)
{
    const QString quebra = QStringLiteral("\r\n");
    const QString tracos = QString(103, QLatin1Char('-'));
    QString texto = titulo + quebra + tracos + quebra;
    for (const auto &c : cfops)
        texto += QString::number(c.first) + QStringLiteral(" :: ") + c.second + quebra;
    return texto + tracos + quebra + QStringLiteral("Deseja gerar mesmo assim?");
}

kv::Decimal ValorDigitado(const QString &texto)
{
    kv::Decimal v;
    // A text that fails to parse also falls back to 0, not only the empty field.
    return kv::LeNumeroDigitado(texto.trimmed(), &v) ? v : kv::Decimal(0);
}

QString VerificaValoresApuracao(const QString &outrosCreditos, const QString &saldoCredor)
{
    const std::pair<const QString &, const char *> campos[] = {
        {outrosCreditos, "06- Valor total de \"Outros créditos\""},
        {saldoCredor, "09- Valor total de \"Saldo credor do período anterior\""}};
    for (const auto &[texto, campo] : campos) {
        kv::Decimal v;
        const QString t = texto.trimmed();
        // The first bad field decides the message: "-1" or "abc" is refused, while an empty or
        // blank field passes.
        if (!t.isEmpty() && (!kv::LeNumeroDigitado(t, &v) || v < kv::Decimal(0)))
            return ValorInvalidoCampo(QString::fromUtf8(campo));
    }
    return QString();
}

SoftwareHouse LeSoftwareHouse()
{
    // Missing keys take the placeholders given here; the phone and the e-mail default to empty.
    QSettings ini(kv::PastaPrograma() + QStringLiteral("softwarehouse.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("SoftwareHouse"));
    SoftwareHouse s;
    s.nome = ini.value(QStringLiteral("Nome"), QStringLiteral("SOFTWARE HOUSE NAO INFORMADA")).toString();
    s.cnpj = ini.value(QStringLiteral("CNPJ"), QStringLiteral("00000000000000")).toString();
    s.cpf = ini.value(QStringLiteral("CPF"), QStringLiteral("00000000000")).toString();
    s.fone = ini.value(QStringLiteral("Fone"), QString()).toString();
    s.email = ini.value(QStringLiteral("Email"), QString()).toString();
    return s;
}

} // namespace kv::fiscal
