// The software printer's Sintegra records: the coupon items of the day kept
// in its memory, the day's records 60M, 60A, 60D and 60I that its Z writes,
// laid out as a printer's Sintegra file gives them, and the file of a
// period made from them.
#include "ecf/virtual/TRURoECFVirtual.h"

#include <QFile>
#include <QSaveFile>

#include <map>
#include <utility>

using kv::Decimal;

namespace {

constexpr int kLargura = 126;

// One item of the day, as ItensDia keeps it.
struct ItemDia {
    QDate dia;
    int coo = 0, item = 0;
    QString codigo;
    Decimal qtd, valor;
    int aliqPos = 0;
    bool cancelado = false;

    QString texto() const
    {
        return dia.toString(QStringLiteral("yyyyMMdd")) + u'|' + QString::number(coo) + u'|' + QString::number(item)
               + u'|' + codigo + u'|' + TextoNumeroEstadoECF(qtd) + u'|' + TextoNumeroEstadoECF(valor) + u'|'
               + QString::number(aliqPos) + u'|' + (cancelado ? QStringLiteral("C") : QString()) + u'|';
    }
    // False for a text that is not one (a state file edited by hand).
    bool le(const QString &t)
    {
        const QStringList c = t.split(u'|');
        if (c.size() < 8)
            return false;
        bool ok1 = false, ok2 = false, ok3 = false;
        dia = QDate::fromString(c[0], QStringLiteral("yyyyMMdd"));
        coo = c[1].toInt(&ok1);
        item = c[2].toInt(&ok2);
        codigo = c[3];
        aliqPos = c[6].toInt(&ok3);
        cancelado = c[7] == QLatin1String("C");
        try {
            qtd = LerNumeroEstadoECF(c[4]);
            valor = LerNumeroEstadoECF(c[5]);
        } catch (const std::exception &) {
            return false;
        }
        return dia.isValid() && ok1 && ok2 && ok3;
    }
};

// Fixed-width fields of the layout.
QString zeros(qint64 n, int largura)
{
    return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0')).right(largura);
}

// An amount with `casas` implied decimals.
QString valor(const Decimal &v, int largura, int casas = 2)
{
    const qint64 fator = casas == 3 ? 1000 : 100;
    return zeros(v.multiply(Decimal(fator), 0, kv::Rounding::HalfEven).toInt64(), largura);
}

QString texto(const QString &t, int largura)
{
    return t.left(largura).leftJustified(largura, u' ');
}

QString linha(const QString &conteudo)
{
    return texto(conteudo, kLargura);
}

// Type, subtype, date and serial: the first 31 columns of every record 60.
QString inicio(QChar subtipo, const QDate &dia, const QString &serie)
{
    return QStringLiteral("60") + subtipo + dia.toString(QStringLiteral("yyyyMMdd")) + texto(serie, 20);
}

// The situation of a rate of the table: a letter code for the exempt (I),
// substituted (F), untaxed (N) and service (ISS) totalisers, otherwise its
// rate in four digits.
QString situacao(const TRURoECFAliquota &a)
{
    if (a.Tipo() == u'S')
        return QStringLiteral("ISS ");
    const QChar letra = a.Indice.isEmpty() ? QChar() : a.Indice.at(0).toUpper();
    if (letra == u'F' || letra == u'I' || letra == u'N')
        return texto(QString(letra), 4);
    return valor(a.Aliquota, 4);
}

bool ehAliquota(const QString &situacao)
{
    return !situacao.isEmpty() && situacao.at(0).isDigit();
}

} // namespace

QString TRURoECFVirtualClass::NomeArqSintegra()
{
    if (NomeArqINI.isEmpty())
        NomeArqINI = NomeArqINIPadrao();
    QString base = NomeArqINI;
    if (base.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral("_sintegra.txt");
}

void TRURoECFVirtualClass::RegistraItensDia(int coo, bool cancelado)
{
    for (int i = 0; i < Cupom.Itens.Count(); ++i) {
        const TRURoECFVirtualClassItemCupom *item = Cupom.Itens.Objects(i);
        // An item cancelled in the coupon sold nothing.
        if (item->Qtd <= Decimal())
            continue;
        ItemDia d;
        d.dia = DiaMovimento.date();
        d.coo = coo;
        d.item = item->Sequencia > 0 ? item->Sequencia : i + 1;
        d.codigo = item->Codigo;
        d.qtd = item->Qtd;
        d.valor = item->ValorLiquido();
        d.aliqPos = item->AliqPos;
        d.cancelado = cancelado;
        ItensDia << d.texto();
    }
}

void TRURoECFVirtualClass::CancelaItensDia(int coo)
{
    for (QString &t : ItensDia) {
        ItemDia d;
        if (d.le(t) && d.coo == coo && d.dia == DiaMovimento.date()) {
            d.cancelado = true;
            t = d.texto();
        }
    }
}

void TRURoECFVirtualClass::GravaRegistrosSintegraDia()
{
    const QDate dia = DiaMovimento.date();
    const QString serie = fpNumSerie.trimmed();
    const TRURoECFAliquotas *aliquotas = GetAliquotas();
    const auto rotulo = [&](int aliqPos) -> std::pair<QString, Decimal> {
        if (aliqPos < 0 || aliqPos >= aliquotas->Count())
            return {QStringLiteral("N   "), Decimal()};
        return {situacao(*aliquotas->Objects(aliqPos)), aliquotas->Objects(aliqPos)->Aliquota};
    };

    QStringList linhas;
    // 60M: the day's counters; this Z is the day's last document.
    linhas << linha(inicio(u'M', dia, serie) + zeros(fpNumECF, 3) + QStringLiteral("2D") + zeros(COOInicial + 1, 6)
                    + zeros(fpNumCupom + 1, 6) + zeros(ReducoesZ + 1, 6) + zeros(fpNumCRO, 3)
                    + valor(ArredondaECF(fpVendaBruta), 16) + valor(ArredondaECF(fpGrandeTotal), 16));

    // 60A: each totaliser of the day; together they make the gross sale.
    std::map<QString, Decimal> totais;
    for (int i = 0; i < aliquotas->Count(); ++i)
        totais[situacao(*aliquotas->Objects(i))] += aliquotas->Objects(i)->Total;
    totais[QStringLiteral("CANC")] += CuponsCanceladosTotal + CuponsCanceladosEmAbertoTotal
                                      + CuponsCanceladosTotalISSQN + CuponsCanceladosEmAbertoTotalISSQN;
    totais[QStringLiteral("DESC")] += fpTotalDescontos + fpTotalDescontosISSQN;
    for (const auto &[codigo, total] : totais)
        if (total.round(2) > Decimal())
            linhas << linha(inicio(u'A', dia, serie) + codigo + valor(total, 12));

    // The day's items: 60D sums what was sold by product and situation,
    // 60I lists every item, those of a cancelled coupon as CANC. A letter
    // code has no base and no ICMS.
    std::map<std::pair<QString, QString>, std::pair<Decimal, Decimal>> produtos;
    QStringList itens;
    for (const QString &t : ItensDia) {
        ItemDia d;
        if (!d.le(t) || d.dia != dia)
            continue;
        const auto [codigo, aliquota] = rotulo(d.aliqPos);
        const bool tributado = !d.cancelado && ehAliquota(codigo);
        const Decimal base = tributado ? d.valor : Decimal();
        const Decimal icms = tributado ? ArredondaECF(base.multiply(aliquota).divide(Decimal(100))) : Decimal();
        itens << linha(inicio(u'I', dia, serie) + QStringLiteral("2D") + zeros(d.coo, 6) + zeros(d.item, 3)
                       + texto(d.codigo, 14) + valor(d.qtd, 13, 3) + valor(d.valor, 13) + valor(base, 12)
                       + (d.cancelado ? QStringLiteral("CANC") : codigo) + valor(icms, 12));
        if (d.cancelado)
            continue;
        auto &[qtd, total] = produtos[{d.codigo, codigo}];
        qtd += d.qtd;
        total += d.valor;
    }
    for (const auto &[chave, soma] : produtos) {
        const auto &[codigo, situacaoProduto] = chave;
        const bool tributado = ehAliquota(situacaoProduto);
        const Decimal aliquota = tributado ? Decimal::fromString(situacaoProduto).divide(Decimal(100)) : Decimal();
        const Decimal base = tributado ? soma.second : Decimal();
        const Decimal icms = tributado ? ArredondaECF(base.multiply(aliquota).divide(Decimal(100))) : Decimal();
        linhas << linha(inicio(u'D', dia, serie) + texto(codigo, 14) + valor(soma.first, 13, 3)
                        + valor(soma.second, 16) + valor(base, 16) + situacaoProduto + valor(icms, 13));
    }
    linhas << itens;

    // The day replaces its own earlier records (a Z taken again), and the
    // other days stay.
    const QString nome = NomeArqSintegra();
    QStringList arquivo;
    {
        QFile f(nome);
        if (f.exists() && !f.open(QIODevice::ReadOnly))
            throw ERURoECFErro(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(nome, f.errorString()));
        if (f.isOpen())
            arquivo = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    const QString chave = dia.toString(QStringLiteral("yyyyMMdd")) + texto(serie, 20);
    QStringList ficam;
    for (const QString &l : arquivo)
        if (!(l.startsWith(QStringLiteral("60")) && l.mid(3, 28) == chave))
            ficam << l;
    ficam << linhas;
    QSaveFile saida(nome);
    if (!saida.open(QIODevice::WriteOnly) || saida.write((ficam.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0
        || !saida.commit())
        throw ERURoECFErro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(nome, saida.errorString()));
}

void TRURoECFVirtualClass::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                          const QString &nomeArquivo, const TRURoECFTiposDocumento &, int finalidade)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    constexpr int finalidadeSintegra = 7;
    if (finalidade != finalidadeSintegra)
        throw ERURoECFErro(QStringLiteral("A impressora %1 gera somente o arquivo do Sintegra (finalidade 7), a partir "
                                          "das suas reduções Z.")
                               .arg(ModeloStr()));
    const QDate de = dataInicial.date(), ate = dataFinal.date();
    QStringList linhas;
    QFile f(NomeArqSintegra());
    if (f.open(QIODevice::ReadOnly)) {
        for (const QString &l : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QDate dia = QDate::fromString(l.mid(3, 8), QStringLiteral("yyyyMMdd"));
            if (l.startsWith(QStringLiteral("60")) && dia.isValid() && dia >= de && dia <= ate)
                linhas << l;
        }
    }
    if (linhas.isEmpty())
        throw ERURoECFErro(QStringLiteral("A impressora %1 não tem redução Z de %2 a %3: não há registros do Sintegra "
                                          "a gerar.")
                               .arg(ModeloStr(), de.toString(QStringLiteral("dd/MM/yyyy")),
                                    ate.toString(QStringLiteral("dd/MM/yyyy"))));
    QSaveFile saida(nomeArquivo);
    if (!saida.open(QIODevice::WriteOnly)
        || saida.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0 || !saida.commit())
        throw ERURoECFErro(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(nomeArquivo, saida.errorString()));
}
