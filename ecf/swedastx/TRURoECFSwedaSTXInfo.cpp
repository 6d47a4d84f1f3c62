// The SwedaSTX information registers ("34|" + name), read through the
// driver's cache, the printer's state and the tables of the base.

#include "ecf/swedastx/TRURoECFSwedaSTX.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/sweda/CamposSweda.h"
#include "platform/util/BaseException.h"

using kv::sweda::centesimos;
using kv::sweda::pos;

namespace {

int inteiroOu(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A date or time field: raises when it is no number.
int campoData(const QString &texto)
{
    bool ok = false;
    const int n = texto.toInt(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

// Day, month, year, hour, minute and second from their positions; an
// invalid date or time raises.
QDateTime dataHora(const QString &v, int dia, int mes, int ano, int hora = 0, int minuto = 0, int segundo = 0)
{
    const QDate d(campoData(pos(v, ano, ano + 3)), campoData(pos(v, mes, mes + 1)), campoData(pos(v, dia, dia + 1)));
    QTime t(0, 0);
    if (hora > 0)
        t = QTime(campoData(pos(v, hora, hora + 1)), campoData(pos(v, minuto, minuto + 1)),
                  campoData(pos(v, segundo, segundo + 1)));
    if (!d.isValid() || !t.isValid())
        throw kv::EConvertError(QStringLiteral("'%1' não é uma data e hora válida").arg(v));
    return QDateTime(d, t);
}

bool bit(const QString &texto, int posicao, int numero)
{
    return posicao <= texto.size() && (texto.at(posicao - 1).unicode() >> numero) & 1;
}

} // namespace

QString TRURoECFSwedaSTX::RetornaInfoECF(const QString &registrador)
{
    const int i = Cache.AchaRegistrador(registrador);
    if (i >= 0)
        return Cache.Items(i).Retorno;
    QString cmd = QStringLiteral("34");
    if (!registrador.isEmpty())
        cmd += QStringLiteral("|") + registrador;
    const QString r = EnviaComando(cmd);
    const QString valor = pos(r, 3, 4) == QStringLiteral("34") ? r.mid(9, r.size() - 11) : QString();
    GravaLog(QStringLiteral("   Registrador: ") + registrador + QStringLiteral(" Retorno: ") + valor);
    if (!registrador.contains(QStringLiteral("I8")))
        Cache.Add({registrador, valor});
    return valor;
}

TRURoECFEstado TRURoECFSwedaSTX::Estado()
{
    if (!Ativo())
        return estNaoInicializada;
    fpEstado = estDesconhecido;
    const QString r = EnviaComando(QStringLiteral("34"));
    if (pos(r, 3, 4) != QStringLiteral("34") || r.size() < 18)
        return fpEstado;
    const QChar primeira = r.at(9);
    const QChar segunda = r.at(10);
    if (primeira == u'A') {
        if (segunda == u'A')
            fpEstado = estLivre;
        else if (segunda == u'C')
            fpEstado = bit(r, 13, 5) ? estPagamento : bit(r, 13, 4) ? estVenda : estDesconhecido;
        else if (segunda == u'D')
            fpEstado = estNaoFiscal;
        else if (segunda == u'E' || segunda == u'G' || segunda == u'I')
            fpEstado = estRelatorio;
    } else if (primeira == u'B') {
        fpEstado = estBloqueada;
    } else if (primeira == u'C') {
        fpEstado = estRequerZ;
    }
    return fpEstado;
}

bool TRURoECFSwedaSTX::GavetaAberta()
{
    const QString r = EnviaComando(QStringLiteral("34"));
    return pos(r, 3, 4) == QStringLiteral("34") && bit(r, 12, 2);
}

bool TRURoECFSwedaSTX::PoucoPapel()
{
    const QString r = EnviaComando(QStringLiteral("34"));
    return pos(r, 3, 4) == QStringLiteral("34") && bit(r, 12, 5);
}

QDateTime TRURoECFSwedaSTX::DataHora()
{
    return dataHora(RetornaInfoECF(QStringLiteral("I8")).trimmed(), 1, 4, 7, 12, 15, 18);
}
bool TRURoECFSwedaSTX::HorarioVerao()
{
    return pos(RetornaInfoECF(QStringLiteral("I8")).trimmed(), 20, 20).toUpper() == QStringLiteral("V");
}
QDateTime TRURoECFSwedaSTX::DataMovimento()
{
    return dataHora(RetornaInfoECF(QStringLiteral("A2")).trimmed(), 22, 25, 28);
}
QDateTime TRURoECFSwedaSTX::DataHoraUltimaReducaoZ()
{
    return dataHora(RetornaInfoECF(QStringLiteral("A2")).trimmed(), 1, 4, 7, 12, 15, 18);
}
QDateTime TRURoECFSwedaSTX::DataHoraSB()
{
    return dataHora(RetornaInfoECF(QStringLiteral("J1")).trimmed(), 10, 13, 16, 21, 24, 27);
}

#define KV_CONTADOR_A4(nome, de, ate) \
    QString TRURoECFSwedaSTX::nome() { return pos(RetornaInfoECF(QStringLiteral("A4")), de, ate).trimmed(); }
KV_CONTADOR_A4(NumCRO, 1, 4)
KV_CONTADOR_A4(NumCRZ, 5, 8)
KV_CONTADOR_A4(NumGNF, 9, 14)
KV_CONTADOR_A4(NumGRG, 15, 20)
KV_CONTADOR_A4(NumCCF, 21, 26)
KV_CONTADOR_A4(NumCFD, 27, 32)
KV_CONTADOR_A4(NumCupom, 33, 38)
KV_CONTADOR_A4(NumCDC, 39, 42)
KV_CONTADOR_A4(NumNCN, 43, 46)
KV_CONTADOR_A4(NumGNFC, 47, 50)
KV_CONTADOR_A4(NumCFC, 51, 54)
#undef KV_CONTADOR_A4

QString TRURoECFSwedaSTX::NumLoja() { return pos(RetornaInfoECF(QStringLiteral("H2")), 1, 5).trimmed(); }
QString TRURoECFSwedaSTX::NumECF() { return pos(RetornaInfoECF(QStringLiteral("H2")), 6, 9).trimmed(); }
QString TRURoECFSwedaSTX::NumSerie() { return pos(RetornaInfoECF(QStringLiteral("I1")), 51, 72).trimmed(); }
QString TRURoECFSwedaSTX::NumVersao() { return pos(RetornaInfoECF(QStringLiteral("I1")), 73, 81).trimmed(); }
QString TRURoECFSwedaSTX::SubModeloECF()
{
    if (SubModeloCache.isEmpty())
        SubModeloCache = pos(RetornaInfoECF(QStringLiteral("I1")), 22, 42).trimmed();
    return SubModeloCache;
}
QString TRURoECFSwedaSTX::CNPJ() { return pos(DadosAteETX(RetornaInfoECF(QStringLiteral("G64"))), 3, 23); }
QString TRURoECFSwedaSTX::IE() { return pos(DadosAteETX(RetornaInfoECF(QStringLiteral("G64"))), 21, 41); }
QString TRURoECFSwedaSTX::IM() { return pos(DadosAteETX(RetornaInfoECF(QStringLiteral("G64"))), 42, 62); }
QString TRURoECFSwedaSTX::Cliche() { return DadosAteETX(RetornaInfoECF(QStringLiteral("H4"))); }
QString TRURoECFSwedaSTX::UsuarioAtual() { return pos(DadosAteETX(RetornaInfoECF(QStringLiteral("I32"))), 1, 2); }
QString TRURoECFSwedaSTX::PAF() { return DadosAteETX(RetornaInfoECF(QStringLiteral("N2"))); }

QString TRURoECFSwedaSTX::NumReducoesZRestantes()
{
    return QStringLiteral("%1").arg(3693 - inteiroOu(NumCRZ()), 4, 10, QLatin1Char('0'));
}

// A total of a register trimmed first, in cents.
#define KV_TOTAL(nome, registro, de, ate)                                                   \
    kv::Decimal TRURoECFSwedaSTX::nome()                                                   \
    {                                                                                      \
        return centesimos(pos(RetornaInfoECF(QStringLiteral(registro)).trimmed(), de, ate)); \
    }
KV_TOTAL(GrandeTotal, "A1", 1, 18)
KV_TOTAL(VendaBruta, "A1", 33, 46)
KV_TOTAL(TotalTroco, "B1", 1, 14)
KV_TOTAL(TotalAcrescimosOPNF, "C1", 1, 13)
KV_TOTAL(TotalDescontosOPNF, "C1", 14, 26)
KV_TOTAL(TotalCancelamentosOPNF, "C1", 27, 39)
KV_TOTAL(TotalAcrescimos, "D1", 1, 13)
KV_TOTAL(TotalDescontos, "D1", 14, 26)
KV_TOTAL(TotalCancelamentos, "D1", 27, 39)
KV_TOTAL(TotalAcrescimosISSQN, "E1", 1, 13)
KV_TOTAL(TotalDescontosISSQN, "E1", 14, 26)
KV_TOTAL(TotalCancelamentosISSQN, "E1", 27, 39)
#undef KV_TOTAL

kv::Decimal TRURoECFSwedaSTX::Subtotal() { return centesimos(pos(RetornaInfoECF(QStringLiteral("L1")), 26, 38)); }
kv::Decimal TRURoECFSwedaSTX::TotalPago() { return centesimos(pos(RetornaInfoECF(QStringLiteral("L1")), 52, 64)); }
int TRURoECFSwedaSTX::NumUltimoItem() { return inteiroOu(pos(RetornaInfoECF(QStringLiteral("L2")).trimmed(), 1, 4)); }

void TRURoECFSwedaSTX::CarregaAliquotas()
{
    const QString d4 = DadosAteETX(RetornaInfoECF(QStringLiteral("D4")));
    const QString e4 = DadosAteETX(RetornaInfoECF(QStringLiteral("E4")));
    TRURoECFClass::CarregaAliquotas();
    for (const auto &[tabela, tipo] : {std::pair{d4, QChar(u'T')}, std::pair{e4, QChar(u'S')}}) {
        for (int i = 1; i <= tabela.size() / 4; ++i) {
            auto *a = new TRURoECFAliquota;
            a->Indice = QString(tipo) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            a->Aliquota = centesimos(pos(tabela, 4 * i - 3, 4 * i));
            a->SetTipo(tipo);
            fpAliquotas->Add(a);
        }
    }
}

void TRURoECFSwedaSTX::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    const QString e2 = DadosAteETX(RetornaInfoECF(QStringLiteral("E2")));
    const QString totais = DadosAteETX(RetornaInfoECF(QStringLiteral("D2"))) + e2;
    for (int k = 1; k <= fpAliquotas->Count(); ++k)
        fpAliquotas->Objects(k - 1)->Total = centesimos(pos(totais, 13 * k - 12, 13 * k));
}

void TRURoECFSwedaSTX::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &)
{
    EnviaComando(QStringLiteral("32|") + tipo + aliquota.format(u"00.00"));
}

void TRURoECFSwedaSTX::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    const QString b4 = DadosAteETX(RetornaInfoECF(QStringLiteral("B4")));
    const QString b2 = RetornaInfoECF(QStringLiteral("B2"));
    for (int i = 1; i <= b4.size() / 21; ++i) {
        auto *f = new TRURoECFFormaPagamento;
        f->Indice = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        f->Descricao = pos(b4, 21 * i - 20, 21 * i);
        f->PermiteVinculado = pos(b2, i, i) == QStringLiteral("2");
        fpFormasPagamento->Add(f);
    }
}

void TRURoECFSwedaSTX::LerTotaisFormaPagamento()
{
    if (!fpFormasPagamento)
        CarregaFormasPagamento();
    const QString b8 = DadosAteETX(RetornaInfoECF(QStringLiteral("B8")));
    for (int k = 1; k <= fpFormasPagamento->Count(); ++k)
        fpFormasPagamento->Objects(k - 1)->Total = centesimos(pos(b8, 13 * k - 12, 13 * k));
}

void TRURoECFSwedaSTX::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &)
{
    EnviaComando(QStringLiteral("36|") + (permiteVinculado ? QStringLiteral("2") : QStringLiteral("0"))
                 + QStringLiteral("|") + descricao);
}

void TRURoECFSwedaSTX::CarregaRelatoriosGerenciais()
{
    TRURoECFClass::CarregaRelatoriosGerenciais();
    const QString f1 = DadosAteETX(RetornaInfoECF(QStringLiteral("F1")));
    const QString f2 = DadosAteETX(RetornaInfoECF(QStringLiteral("F2")));
    for (int i = 1; i <= f1.size() / 26; ++i) {
        auto *r = new TRURoECFRelatorioGerencial;
        r->Indice = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        r->Descricao = pos(f1, 26 * i - 25, 26 * i - 1);
        r->Contador = inteiroOu(pos(f2, 4 * i - 3, 4 * i));
        fpRelatoriosGerenciais->Add(r);
    }
}

void TRURoECFSwedaSTX::ProgramaRelatoriosGerenciais(QString &descricao, const QString &)
{
    EnviaComando(QStringLiteral("42|") + descricao);
}
