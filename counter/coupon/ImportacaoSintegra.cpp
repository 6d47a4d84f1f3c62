#include "counter/coupon/ImportacaoSintegra.h"

#include "core/Mensagem.h"
#include "core/RotinasBematech.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QFile>
#include <QRegularExpression>

#include <exception>
#include <optional>

namespace kv {

std::function<QDateTime()> RelogioImportacaoECF;

namespace {

// The width of every record of the layout.
constexpr qsizetype kLinhaSintegra = 126;

// 1-based position and width, as the layout gives them.
QString texto(const QString &l, int p, int w)
{
    return l.mid(p - 1, w);
}

int inteiro(const QString &l, int p, int w)
{
    static const QRegularExpression re(QStringLiteral("^ *[-+]?\\d{1,9}$"));
    const QString t = texto(l, p, w);
    if (!re.match(t).hasMatch())
        throw ErroCampoECF{QStringLiteral("'%1' não é um valor inteiro válido").arg(t)};
    return t.trimmed().toInt();
}

int tipo(const QString &l, int padrao)
{
    try {
        return inteiro(l, 1, 2);
    } catch (const ErroCampoECF &) {
        return padrao;
    }
}

QString data(const QString &l, int p)
{
    static const QRegularExpression re(QStringLiteral("^\\d{8}$"));
    const QString t = texto(l, p, 8);
    const QDate d =
        re.match(t).hasMatch() ? QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt()) : QDate();
    if (!d.isValid())
        throw ErroCampoECF{QStringLiteral("'%1' não é uma data válida").arg(t)};
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Implied decimals: the digits read exactly, never through a float.
std::optional<Decimal> implicito(const QString &l, int p, int w, int casas)
{
    static const QRegularExpression re(QStringLiteral("^ *[-+]?\\d+ *$"));
    const QString t = texto(l, p, w);
    Decimal d;
    if (!re.match(t).hasMatch() || !Decimal::tryParse(t.trimmed(), &d))
        return std::nullopt;
    return d / Decimal(casas == 2 ? 100 : 1000);
}

Decimal n100(const QString &l, int p, int w)
{
    return implicito(l, p, w, 2).value_or(Decimal(0));
}

QString n1000(const QString &l, int p, int w)
{
    return implicito(l, p, w, 3).value_or(Decimal(0)).toString(3);
}

// The situation of a totaliser (60A), a product (60D, 60R) or an item (60I):
// a rate in four digits, or the printer's own letter code (F, I, N, CANC,
// DESC, ISS...), kept as the printer wrote it and never turned into a rate.
struct Situacao {
    Decimal aliquota;
    QString codigo;  // empty for a rate
};

Situacao situacao(const QString &l, int p)
{
    const std::optional<Decimal> taxa = implicito(l, p, 4, 2);
    if (taxa)
        return {*taxa, {}};
    const QString codigo = texto(l, p, 4).trimmed();
    // A blank field is no code: the layout's 12,00 stands for it.
    if (codigo.isEmpty())
        return {Decimal(12), {}};
    return {Decimal(0), codigo};
}

QString sn(bool v)
{
    return v ? QStringLiteral("S") : QStringLiteral("N");
}

// The code stored: none (NULL) for a rate.
QVariant codigoGuardado(const Situacao &st)
{
    return st.codigo.isEmpty() ? QVariant() : QVariant(st.codigo);
}

QString v2(const Decimal &d)
{
    return d.toString(2);
}

// The ICMS of 60D and 60I: when none is stored but base and rate are, base
// times rate, truncated to cents; a letter code has no rate and computes
// none.
QString icms(const Decimal &valor, const Decimal &base, const Decimal &aliquota)
{
    if (valor <= Decimal(0) && base > Decimal(0) && aliquota > Decimal(0))
        return v2(TruncaDecimais(2, base * aliquota / Decimal(100)));
    return v2(valor);
}

QString insercao(const char *tabela, const char *colunas)
{
    const QStringList cols = QString::fromLatin1(colunas).split(u',');
    QStringList p;
    for (int i = 0; i < cols.size(); ++i)
        p << QStringLiteral(":%1").arg(i);
    return QStringLiteral("insert into %1 (%1_id,%2) values ((select nextval('seq_%1')),%3)")
        .arg(QLatin1String(tabela), cols.join(u','), p.join(u','));
}

const QString &sql60M()
{
    static const QString s =
        insercao("sint60m", "sint60m_arqid,sint60m_tip,sint60m_subtip,sint60m_dtemi,sint60m_numserie,"
                            "sint60m_numordem,sint60m_modelodocfiscal,sint60m_contadoridia,"
                            "sint60m_contadorfdia,sint60m_contadorz,sint60m_contadorreinicio,"
                            "sint60m_valorvendabruta,sint60m_totalgeral");
    return s;
}
const QString &sql60A()
{
    static const QString s = insercao("sint60a", "sint60a_arqid,sint60a_tip,sint60a_subtip,sint60a_dtemi,"
                                                 "sint60a_numserie,sint60a_staliq,sint60a_totalparcial,"
                                                 "sint60a_excluido,sint60a_isento,sint60a_codtot");
    return s;
}
const QString &sql60D()
{
    static const QString s = insercao("sint60d", "sint60d_arqid,sint60d_tip,sint60d_subtip,sint60d_dtemi,"
                                                 "sint60d_numserie,sint60d_codpro,sint60d_qtde,sint60d_valor,"
                                                 "sint60d_bcicms,sint60d_staliq,sint60d_vicms,sint60d_codtot");
    return s;
}
const QString &sql60I()
{
    static const QString s = insercao("sint60i", "sint60i_arqid,sint60i_tip,sint60i_subtip,sint60i_dtemi,"
                                                 "sint60i_numserie,sint60i_modelodocfiscal,sint60i_numordem,"
                                                 "sint60i_numitem,sint60i_codpro,sint60i_qtde,sint60i_valor,"
                                                 "sint60i_bcicms,sint60i_staliq,sint60i_vicms,sint60i_excluido,"
                                                 "sint60i_codtot");
    return s;
}
const QString &sql60R()
{
    static const QString s = insercao("sint60r", "sint60r_arqid,sint60r_tip,sint60r_subtip,sint60r_mes,sint60r_ano,"
                                                 "sint60r_codpro,sint60r_qtde,sint60r_valor,sint60r_bcicms,"
                                                 "sint60r_staliq,sint60r_codtot");
    return s;
}
const QString &sql75()
{
    static const QString s = insercao("sint75", "sint75_arqid,sint75_tip,sint75_dti,sint75_dtf,sint75_codpro,"
                                                "sint75_codncm,sint75_desc,sint75_un,sint75_aliqipi,sint75_aliqicms,"
                                                "sint75_percredbcicms,sint75_bcicmsst");
    return s;
}

// The row of one line, the file id left as a NULL first parameter; no
// statement for a line of another record.
LinhaImportada linha(const QString &l, ModoSintegra modo)
{
    const QString reg3 = l.left(3);
    QVariantList p{QVariant()};
    if (reg3 == QLatin1String("60M")) {
        p << tipo(l, 60) << texto(l, 3, 1) << data(l, 4) << texto(l, 12, 20) << inteiro(l, 32, 3) << texto(l, 35, 2)
          << inteiro(l, 37, 6) << inteiro(l, 43, 6) << inteiro(l, 49, 6) << inteiro(l, 55, 3) << v2(n100(l, 58, 16))
          << v2(n100(l, 74, 16));
        return {&sql60M(), p, 0, {}};
    }
    if (reg3 == QLatin1String("60A")) {
        // Both imports keep the totaliser's code and its flags: a letter
        // code read as a rate would declare exempt, substituted and
        // cancelled sales as taxed.
        const Situacao st = situacao(l, 32);
        p << tipo(l, 60) << texto(l, 3, 1) << data(l, 4) << texto(l, 12, 20) << v2(st.aliquota) << v2(n100(l, 36, 12))
          << sn(st.codigo == QLatin1String("CANC")) << sn(st.codigo == QLatin1String("I")) << codigoGuardado(st);
        return {&sql60A(), p, 0, {}};
    }
    if (reg3 == QLatin1String("60D")) {
        // A substituted, exempt or untaxed product keeps its code too.
        const Decimal base = n100(l, 75, 16);
        const Situacao st = situacao(l, 91);
        p << tipo(l, 60) << texto(l, 3, 1) << data(l, 4) << texto(l, 12, 20) << texto(l, 32, 14) << n1000(l, 46, 13)
          << v2(n100(l, 59, 16)) << v2(base) << v2(st.aliquota) << icms(n100(l, 95, 13), base, st.aliquota)
          << codigoGuardado(st);
        return {&sql60D(), p, 0, {}};
    }
    if (reg3 == QLatin1String("60I")) {
        const Decimal base = n100(l, 83, 12);
        const Situacao st = situacao(l, 95);
        p << tipo(l, 60) << texto(l, 3, 1) << data(l, 4) << texto(l, 12, 20) << texto(l, 32, 2) << inteiro(l, 34, 6)
          << inteiro(l, 40, 3) << texto(l, 43, 14) << n1000(l, 57, 13) << v2(n100(l, 70, 13)) << v2(base)
          << v2(st.aliquota) << icms(n100(l, 99, 12), base, st.aliquota) << sn(st.codigo == QLatin1String("CANC"))
          << codigoGuardado(st);
        return {&sql60I(), p, 0, {}};
    }
    if (reg3 == QLatin1String("60R")) {
        const Situacao st = situacao(l, 69);
        p << tipo(l, 60) << texto(l, 3, 1) << inteiro(l, 4, 2) << inteiro(l, 6, 4) << texto(l, 10, 14)
          << n1000(l, 24, 13) << v2(n100(l, 37, 16)) << v2(n100(l, 53, 16)) << v2(st.aliquota)
          << codigoGuardado(st);
        return {&sql60R(), p, 0, {}};
    }
    if (l.left(2) == QLatin1String("75")) {
        const QString codigo = texto(l, 19, 14);
        p << tipo(l, 75) << data(l, 3) << data(l, 11) << (modo == ModoSintegra::Arquivo ? codigo.trimmed() : codigo)
          << texto(l, 33, 8) << texto(l, 41, 53) << texto(l, 94, 6).trimmed() << v2(n100(l, 100, 5))
          << v2(n100(l, 105, 4)) << v2(n100(l, 109, 5)) << v2(n100(l, 114, 13));
        return {&sql75(), p, 0, {}};
    }
    return {};
}

QDate fimDoMes(const QDate &d)
{
    return d.addDays(d.daysInMonth() - d.day());
}

} // namespace

LeituraSintegra LeLinhasSintegra(const QString &arquivo, ModoSintegra modo)
{
    LeituraSintegra r;
    const QStringList linhas = LinhasArquivoECF(arquivo);
    r.temLinhas = !linhas.isEmpty();
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        try {
            LinhaImportada li = linha(linhas[n], modo);
            if (!li.sql)
                continue;
            if (linhas[n].size() > kLinhaSintegra)
                throw ErroCampoECF{QStringLiteral("a linha passa de %1 caracteres").arg(kLinhaSintegra)};
            li.linha = n + 1;
            li.registro = linhas[n].left(3).trimmed();
            if (li.sql == &sql60M()) {
                // The serial and the day of each reduction are the file's own
                // keys.
                const QString serie = li.parametros[4].toString().trimmed();
                if (!r.chaves.series.contains(serie))
                    r.chaves.series << serie;
                const QDate dia = QDate::fromString(li.parametros[3].toString(), Qt::ISODate);
                QList<QDate> &dias = r.chaves.dias[serie];
                if (!dias.contains(dia))
                    dias << dia;
            }
            r.linhas.append(li);
        } catch (const ErroCampoECF &e) {
            r.erro = DescreveLinhaECF(n + 1, linhas[n].left(3), e.texto);
            break;
        }
    }
    return r;
}

namespace {

// Stores what was read under a new file id, all or nothing.
bool gravaLeitura(LeituraSintegra &leitura, QString &erro, const std::function<bool(const LeituraSintegra &)> &antes,
                  int *arquivoId)
{
    if (arquivoId)
        *arquivoId = 0;
    // A file that stops at a bad line stores nothing, not its first part.
    erro = leitura.erro;
    if (!erro.isEmpty())
        return false;
    int id = 0;
    const GravacaoImportacao g = GravaLinhasImportadas(
        [&] {
            if (antes && !antes(leitura))
                return false;
            // The file id belongs to a file with lines, drawn in its
            // transaction.
            id = leitura.temLinhas ? RetornaValor(QStringLiteral("select nextval('seq_sint_ecf_arqid')")).toInt() : 0;
            for (LinhaImportada &l : leitura.linhas)
                l.parametros[0] = id;
            return true;
        },
        leitura.linhas, erro);
    if (g != GravacaoImportacao::Gravada)
        return false;
    if (arquivoId)
        *arquivoId = id;
    return true;
}

void excluiArquivo(int id)
{
    for (const char *t : {"sint60m", "sint60a", "sint60d", "sint60i", "sint60r", "sint75"})
        ExecutaSQL(QStringLiteral("delete from %1 where %1_arqid = :0 ").arg(QLatin1String(t)), id);
}

// A serial's days as a parameter of "cast(:n as date[])".
QString listaDias(const QList<QDate> &dias)
{
    QStringList d;
    for (const QDate &dia : dias)
        d << DataIsoECF(dia);
    return QStringLiteral("{%1}").arg(d.join(u','));
}

// The file ids holding a 60M row of one of the file's serials on one of its
// own days.
QList<int> arquivosDosDias(const ChavesSintegra &chaves)
{
    QList<int> ids;
    for (auto it = chaves.dias.cbegin(); it != chaves.dias.cend(); ++it) {
        auto q = AbreConsulta(QStringLiteral("select distinct sint60m_arqid from sint60m where sint60m_numserie = :0 "
                                             "and cast(sint60m_dtemi as date) = any (cast(:1 as date[])) order by 1"),
                              QVariantList{it.key(), listaDias(it.value())});
        for (; !q->Eof(); q->Next()) {
            const int id = q->Fields().Fields(0)->AsInteger();
            if (id > 0 && !ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

// The file brings its serials' days again: their 60M, 60A, 60D and 60I rows
// stored before go, whichever import holds them. Another serial's rows and
// other days stay, also when an import holds them beside these; an import
// left without any 60M row loses the rest of its rows (60R, 75).
void substituiDias(const ChavesSintegra &chaves)
{
    const QList<int> tocados = arquivosDosDias(chaves);
    for (auto it = chaves.dias.cbegin(); it != chaves.dias.cend(); ++it)
        for (const char *t : {"sint60m", "sint60a", "sint60d", "sint60i"})
            ExecutaSQL(QStringLiteral("delete from %1 where %1_numserie = :0 and cast(%1_dtemi as date) = "
                                      "any (cast(:1 as date[]))")
                           .arg(QLatin1String(t)),
                       QVariantList{it.key(), listaDias(it.value())});
    for (int id : tocados)
        if (RetornaValor(QStringLiteral("select count(*) from sint60m where sint60m_arqid = :0"), id).toInt() == 0)
            excluiArquivo(id);
}

// True when the file has days and every day of each of its serials has a
// 60M row stored.
bool diasGuardados(const ChavesSintegra &chaves)
{
    if (chaves.dias.isEmpty())
        return false;
    for (auto it = chaves.dias.cbegin(); it != chaves.dias.cend(); ++it) {
        const int guardados =
            RetornaValor(QStringLiteral("select count(distinct sint60m_dtemi) from sint60m where sint60m_numserie = :0 "
                                        "and sint60m_dtemi = any (cast(:1 as date[]))"),
                         QVariantList{it.key(), listaDias(it.value())})
                .toInt();
        if (guardados < it.value().size())
            return false;
    }
    return true;
}

// The serials that key a file: its own, or the one given for a file that has
// no 60M line.
QStringList seriesDaChave(const ChavesSintegra &chaves, const QString &serie)
{
    if (!chaves.series.isEmpty())
        return chaves.series;
    return serie.trimmed().isEmpty() ? QStringList() : QStringList{serie.trimmed()};
}

} // namespace

bool LeArquivoSintegra(const QString &arquivo, ModoSintegra modo, QString &erro,
                       const std::function<bool(const LeituraSintegra &)> &antes, int *arquivoId)
{
    if (arquivoId)
        *arquivoId = 0;
    LeituraSintegra leitura;
    try {
        leitura = LeLinhasSintegra(arquivo, modo);
    } catch (const Exception &e) {
        erro = e.message();
        return false;
    }
    return gravaLeitura(leitura, erro, antes, arquivoId);
}

QList<int> ArquivosAnterioresSintegra(const QDate &dti, const QDate &dtf, const ChavesSintegra &chaves,
                                      const QString &serie)
{
    // A file with days is keyed by them: another serial or another day
    // stored before is not its records.
    if (!chaves.dias.isEmpty())
        return arquivosDosDias(chaves);
    QList<int> ids;
    for (const QString &s : seriesDaChave(chaves, serie)) {
        auto q = AbreConsulta(QStringLiteral("select distinct sint60m_arqid from sint60m where sint60m_numserie = :0 "
                                             "and sint60m_dtemi between :1 and :2 order by 1"),
                              QVariantList{s, DataIsoECF(dti), DataIsoECF(dtf)});
        for (; !q->Eof(); q->Next()) {
            const int id = q->Fields().Fields(0)->AsInteger();
            if (id > 0 && !ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

bool ConfirmaImportacaoSintegra(const QDate &dti, const QDate &dtf, const ChavesSintegra &chaves,
                                const QString &serie, bool &sobrescrever)
{
    sobrescrever = false;
    if (Mensagem(QStringLiteral("Deseja prosseguir com a importação dos dados da Impressora Fiscal?"), 16) != 6)
        return false;
    if (ArquivosAnterioresSintegra(dti, dtf, chaves, serie).isEmpty())
        return true;
    if (!PerguntaSobrescreverPeriodo(dti, dtf))
        return false;
    sobrescrever = true;
    return true;
}

void ImportaArquivoSintegra(int mes, int ano, const QString &arquivo, const QString &serie)
{
    const QDate dti = PrimeiroDiaMes(mes, ano), dtf = UltimoDiaMes(mes, ano);
    // The file is read first: its own serials and days say whether its
    // records were imported before, whichever printer is connected here.
    const bool existe = QFile::exists(arquivo);
    LeituraSintegra leitura;
    if (existe) {
        try {
            leitura = LeLinhasSintegra(arquivo, ModoSintegra::Arquivo);
        } catch (const Exception &e) {
            leitura.erro = e.message();
        }
    }
    bool sobrescrever = false;
    if (!ConfirmaImportacaoSintegra(dti, dtf, leitura.chaves, serie, sobrescrever))
        return;
    if (!existe) {
        Mensagem(QStringLiteral("O arquivo :\"") + arquivo +
                     QStringLiteral("\" não existe.\nVerifique se o arquivo foi "
                                    "gerado corretamente e tente novamente."),
                 4);
        return;
    }
    for (;;) {
        QString erro;
        // Under the serials' locks the earlier imports are looked for again:
        // another workstation may have stored the records since the question.
        const bool gravou = gravaLeitura(
            leitura, erro,
            [&](const LeituraSintegra &l) {
                TravaImportacaoECF(QStringLiteral("sintegra"), seriesDaChave(l.chaves, serie));
                const QList<int> anteriores = ArquivosAnterioresSintegra(dti, dtf, l.chaves, serie);
                if (!anteriores.isEmpty() && !sobrescrever)
                    return false;
                substituiDias(l.chaves);
                return true;
            },
            nullptr);
        if (gravou) {
            Mensagem(QStringLiteral("Arquivo importado com sucesso."), 8);
            return;
        }
        if (!erro.isEmpty()) {
            Mensagem(erro, 4);
            return;
        }
        if (!PerguntaSobrescreverPeriodo(dti, dtf))
            return;
        sobrescrever = true;
    }
}

QDateTime AgoraImportacaoECF()
{
    return RelogioImportacaoECF ? RelogioImportacaoECF() : DataHoraServidor();
}

bool ECFInstaladoNaMaquina(const QString &serieLida, const QString &serie)
{
    // The library pads a shorter serial with blanks.
    return serieLida.trimmed() == serie.left(15).trimmed();
}

QString ArquivoSintegraECF()
{
    return PastaArquivosECF() + QStringLiteral("SINTECF.TXT");
}

bool GeraRelatorioSintegraMFD(int mes, int ano)
{
    const QString arquivo = ArquivoSintegraECF();
    if (QFile::exists(arquivo))
        QFile::remove(arquivo);
    const QVariantList e = RetornaValor(QStringLiteral("select "
                                                       "pardes,parrua,par_end_numero,par_end_complemento,parbai,mundes,"
                                                       "munufsigla,"
                                                       "parcep,pardddfone,parfone,pardddfax,parfax,empcontato from par "
                                                       "join emp on "
                                                       "parcod=:0 and parcod=empparcod join mun on parmuncod=muncod;"),
                                        CodigoEmpresa)
                               .toList();
    auto campo = [&](int i) { return e.value(i).toString(); };
    auto digitos = [](const QString &t) {
        QString d;
        for (QChar c : t)
            if (c.isDigit())
                d += c;
        // "#0": a number without its leading zeros, 0 when there is none.
        while (d.size() > 1 && d.startsWith(u'0'))
            d.remove(0, 1);
        return d.isEmpty() ? QStringLiteral("0") : d;
    };
    auto corta = [](const QString &t, int largura, bool direita) {
        return Alinha(t, largura, direita ? QStringLiteral("d") : QStringLiteral("e"), true).trimmed();
    };
    static const QRegularExpression numeroCasa(QStringLiteral("^\\s*\\d+\\s*$"));
    const QString numero = numeroCasa.match(campo(2)).hasMatch() ? digitos(campo(2)) : QStringLiteral("0");
    const QStringList textos{arquivo,
                             QString::number(mes),
                             QString::number(ano),
                             corta(campo(0), 35, false),
                             corta(campo(1), 34, false),
                             corta(numero, 5, false),
                             corta(campo(3), 22, false),
                             corta(campo(4), 15, false),
                             corta(campo(5), 30, false),
                             corta(digitos(campo(7)), 10, false),
                             corta(digitos(campo(8) + campo(9)), 12, true),
                             corta(digitos(campo(10) + campo(11)), 12, true),
                             corta(campo(12), 28, false)};
    if (!VerificaRetornoBematech(BibliotecaBematechConfigurada()->RelatorioSintegraMFD(63, textos))) {
        Mensagem(QStringLiteral("Ocorreu um erro na geração do relatório sintegra."), 4);
        return false;
    }
    return true;
}

void ImportaSintegraECF(const QString &serie, QString &resultado, const QDate &data)
{
    const QDateTime agora = AgoraImportacaoECF();
    QString lida;
    if (!VerificaRetornoBematech(NumeroSerieBematech(lida)))
        return;
    const QDate fimPedido = fimDoMes(data);
    if (!(QDateTime(fimPedido, QTime(0, 0)) < agora)) {
        resultado = QStringLiteral("F;A importação ocorre somente para mês finalizado!");
        return;
    }
    const QString prefixo = QStringLiteral("ECF = ") + serie;
    const QDate inicioPedido = fimPedido.addDays(1 - fimPedido.day());
    // Whether a month is whole is known only from the printer's own file of
    // it: a day file stored before leaves the month's other days to import.
    // The walk starts at the oldest month that may not be whole: the newest
    // month stored before the one asked for, or an older one whose
    // reduction Z is followed by a missing one (a gap in the serial's Z
    // counters); a month found whole is passed over. An ECF never imported
    // starts at the month asked for.
    const auto diaGuardado = [&](const QString &sql) {
        const QDate d = RetornaValor(sql, QVariantList{serie, DataIsoECF(inicioPedido)}).toDate();
        return d.isValid() && d.year() > 1500 ? d : QDate();
    };
    QDate primeiro = diaGuardado(QStringLiteral("select max(cast(sint60m_dtemi as date)) from sint60m "
                                                "where sint60m_numserie = :0 and sint60m_dtemi < :1"));
    const QDate lacuna = diaGuardado(QStringLiteral(
        "select min(dia) from (select cast(sint60m_dtemi as date) as dia, sint60m_contadorz as z, "
        "lead(sint60m_contadorz) over (partition by sint60m_contadorreinicio order by sint60m_contadorz, "
        "sint60m_dtemi) as seguinte from sint60m where sint60m_numserie = :0 and sint60m_dtemi < :1 "
        "and sint60m_contadorz is not null) z where seguinte > z + 1"));
    if (lacuna.isValid() && lacuna < primeiro)
        primeiro = lacuna;
    QDate ultima = primeiro.isValid() ? primeiro.addDays(-primeiro.day()) : fimDoMes(inicioPedido.addDays(-1));
    if (!ECFInstaladoNaMaquina(lida, serie)) {
        resultado = QStringLiteral("F;") + prefixo + QStringLiteral(" - Não instalado nesta máquina!");
        return;
    }
    bool importou = false;
    try {
        while (fimPedido > ultima) {
            ultima = fimDoMes(ultima.addDays(1));
            if (!GeraRelatorioSintegraMFD(ultima.month(), ultima.year())) {
                resultado = QStringLiteral("F;") + prefixo + QStringLiteral(" - Problema geração do arquivo!");
                return;
            }
            LeituraSintegra leitura;
            try {
                leitura = LeLinhasSintegra(ArquivoSintegraECF(), ModoSintegra::MensalECF);
            } catch (const Exception &e) {
                leitura.erro = e.message();
            }
            QString erro;
            bool completo = false;
            const auto confere = [&](const LeituraSintegra &l) {
                // Another workstation importing these serials waits here; it
                // then finds what this one stored, by the serial asked for or
                // by the file's own.
                TravaImportacaoECF(QStringLiteral("sintegra"), seriesDaChave(l.chaves, serie) << serie.trimmed());
                completo = diasGuardados(l.chaves);
                if (completo)
                    return false;
                // The month file brings its days back with the others; what
                // else the imports holding them stored stays.
                substituiDias(l.chaves);
                return true;
            };
            const bool gravou = gravaLeitura(leitura, erro, confere, nullptr);
            if (completo)
                continue;
            if (!gravou) {
                resultado = QStringLiteral("F;") + prefixo + QStringLiteral(" - Problema na Importação do arquivo!");
                return;
            }
            importou = true;
        }
    } catch (const std::exception &) {
        resultado = QStringLiteral("F;") + prefixo + QStringLiteral(" - Problema na Importação");
        return;
    }
    resultado = QStringLiteral("T;") + prefixo +
                (importou ? QStringLiteral(" - Importado Corretamente") : QStringLiteral(" - Movimento Já importado!"));
}

} // namespace kv
