/*
 * Builds, checks and takes apart the 44-character access key. GerarChaveAcesso joins fixed-width
 * fields made by campo, draws the numeric code through sortearCodigoNumerico when none is given,
 * and appends the modulus-11 digit. ValidarChave and every Extrair routine first pass their input
 * through ExtrairChaveAcesso and then read fields at fixed offsets. The drawing shares one
 * installed generator with trocarGeradorCodigoNumerico under a mutex, and falls back to OpenSSL's
 * RAND_bytes when none is installed.
 */
#include "dfe/core/ChaveAcesso.h"

#include "dfe/core/DFeUtil.h"
#include "dfe/core/ERURoDFeException.h"
#include "platform/util/Texto.h"

#include <QDateTime>

#include <openssl/rand.h>

#include <cstdint>
#include <mutex>

namespace kv::chaveacesso {

// Decimal text left-padded with "0" to its width; a longer text keeps its
// leftmost characters, so a field never pushes the others out of place.
QString campo(qint64 valor, int largura)
{
    // The true argument truncates: campo(7, 3) gives "007" and campo(1234, 3) gives "123".
    return QString::number(valor).rightJustified(largura, QLatin1Char('0'), true);
}

// Text that toInt rejects, including the empty text a short key yields, reads as 0, so the
// extractors answer 0 instead of failing.
int paraInteiro(const QString &texto)
{
    bool ok = false;
    const int n = texto.toInt(&ok);
    return ok ? n : 0;
}

// Guards geradorInstalado; an empty function there means the program's own drawing runs.
std::mutex mutexGerador;
kv::GeradorCodigoNumerico geradorInstalado;

int sortearCodigo()
{
    // The generator is copied under the lock and called outside it, so a slow generator does not
    // hold the mutex, and a swap made during the call does not change this drawing.
    kv::GeradorCodigoNumerico g;
    {
        std::lock_guard lock(mutexGerador);
        g = geradorInstalado;
    }
    if (g)
        return g();
    // 42 x 10^8 is the largest multiple of 10^8 in 32 bits: a value from
    // there on is drawn again, so that no code is likelier than another.
    constexpr std::uint32_t limite = 4200000000u;
    std::uint32_t valor = 0;
    do {
        if (RAND_bytes(reinterpret_cast<unsigned char *>(&valor), int(sizeof valor)) != 1)
            throw ERURoDFeException(QStringLiteral("Não foi possível sortear o código numérico da chave de acesso: "
                                                   "a fonte aleatória do sistema falhou."));
    } while (valor >= limite);
    // Each of the 10^8 codes has exactly 42 values below the limit mapping to it.
    return int(valor % 100000000u);
}

} // namespace kv::chaveacesso

namespace kv {

GeradorCodigoNumerico trocarGeradorCodigoNumerico(GeradorCodigoNumerico gerador)
{
    std::lock_guard lock(chaveacesso::mutexGerador);
    std::swap(gerador, chaveacesso::geradorInstalado);
    return gerador;
}

bool codigoNumericoProibido(int codigo)
{
    // Out-of-range values are not counted as forbidden here; codigoNumericoAceito rejects them by
    // its range test.
    if (codigo < 0 || codigo > 99999999)
        return false;
    // Padding matters: 1234567 becomes "01234567", an ascending run from 0 that counts as
    // forbidden.
    const QString t = chaveacesso::campo(codigo, 8);
    bool repetido = true, sequencia = true;
    for (int i = 1; i < 8; ++i) {
        const int anterior = t[i - 1].digitValue(), atual = t[i].digitValue();
        repetido = repetido && atual == anterior;
        // The % 10 lets 9 be followed by 0, so "89012345" is a sequence.
        sequencia = sequencia && atual == (anterior + 1) % 10;
    }
    return repetido || sequencia;
}

bool codigoNumericoAceito(int codigo, int numero)
{
    // Example: document number 123 refuses code 123, even though that code is otherwise allowed.
    return codigo >= 0 && codigo <= 99999999 && codigo != numero && !codigoNumericoProibido(codigo);
}

int sortearCodigoNumerico(int numero)
{
    int codigo = 0;
    // The loop has no bound; an installed generator that only returns refused codes keeps it
    // running.
    do
        codigo = chaveacesso::sortearCodigo();
    while (!codigoNumericoAceito(codigo, numero));
    return codigo;
}

int digitoModulo11(const QString &texto)
{
    int soma = 0, peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        // Letters weigh their code minus 48 too, so 'A' counts 17. Example of the result: a sum of
        // 35 leaves r = 2 and gives digit 9.
        soma += (texto[i].unicode() - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r <= 1 ? 0 : 11 - r;
}

} // namespace kv

QString GerarChaveAcesso(int codigoUF, const QDateTime &dataEmissao, const QString &cnpjcpf, int serie,
                         int numero, int tipoEmissao, int codigoNumerico, int modelo, int digitoSite)
{
    using namespace kv::chaveacesso;
    // -1 is the model's "no code yet": it draws one like 0, or the key would
    // carry 00000000, a code the authority refuses.
    int codigo = codigoNumerico < 0 ? 0 : codigoNumerico;
    // Other negative values are not drawn and stay 0.
    if (codigoNumerico == 0 || codigoNumerico == -1)
        codigo = kv::sortearCodigoNumerico(numero);

    // These fields fill 2+4+14+2+3+9+1 = 35 characters; padding the document to 14 puts an
    // 11-digit CPF in positions 10-20.
    QString chave = campo(codigoUF, 2) + dataEmissao.toString(QStringLiteral("yyMM"))
                    + kv::somenteLetrasEDigitos(cnpjcpf).rightJustified(14, QLatin1Char('0'), true) + campo(modelo, 2)
                    + campo(serie, 3) + campo(numero, 9) + campo(tipoEmissao, 1);
    // Either branch adds 8 characters, making 43 before the check digit. With a site digit, a code
    // longer than 7 digits keeps its leftmost ones: 12345678 becomes "1234567".
    if (digitoSite == -1)
        chave += campo(codigo, 8);
    else
        chave += campo(digitoSite, 1) + campo(codigo, 7);
    return chave + QString::number(kv::digitoModulo11(chave));
}

QString ExtrairChaveAcesso(const QString &texto)
{
    // The scan stops before the last character, so a text whose only digit is its last gives the
    // empty text.
    for (qsizetype i = 0; i + 1 < texto.size(); ++i)
        if (kv::ehSomenteDigitos(texto.mid(i, 2)))
            return texto.mid(i);
    return QString();
}

QString FormatarChaveAcesso(const QString &chave)
{
    const QString c = ExtrairChaveAcesso(chave);
    QString r;
    // A 44-character key gives 11 groups; trimmed drops the blank after the last one.
    for (qsizetype i = 0; i < c.size(); i += 4)
        r += c.mid(i, 4) + QLatin1Char(' ');
    return r.trimmed();
}

bool ValidarChave(const QString &chave)
{
    const QString c = ExtrairChaveAcesso(chave);
    if (c.size() != 44)
        return false;
    // Only letters and digits have a weight; anything else is a conversion
    // failure, not a character to weigh.
    if (kv::somenteLetrasEDigitos(c) != c)
        return false;
    // Upper case makes a lower-case letter weigh as its capital, since the two codes differ; the
    // digit is compared as text with the key's last character.
    if (QString::number(kv::digitoModulo11(c.left(43).toUpper())) != c.right(1))
        return false;
    bool ok = false;
    const int uf = c.left(2).toInt(&ok);
    if (!ok || !ValidarCodigoUF(uf) || !ValidarAAMM(c.mid(2, 4)))
        return false;
    const QString doc = ExtrairCNPJCPFChaveAcesso(c);
    // The length returned, 11 or 14, decides which check runs.
    return doc.size() == 11 ? ValidarCPF(doc) : ValidarCNPJ(doc);
}

QString ExtrairModeloChaveAcesso(const QString &chave)
{
    return ExtrairChaveAcesso(chave).mid(20, 2);
}

int ExtrairUFChaveAcesso(const QString &chave)
{
    return kv::chaveacesso::paraInteiro(ExtrairChaveAcesso(chave).left(2));
}

int ExtrairTipoEmissaoChaveAcesso(const QString &chave)
{
    const QString c = ExtrairChaveAcesso(chave);
    // For model 59 the answer is 0 whatever position 35 holds.
    if (c.mid(20, 2) == u"59")
        return 0;
    return kv::chaveacesso::paraInteiro(c.mid(34, 1));
}

int ExtrairDigitoChaveAcesso(const QString &chave)
{
    return kv::chaveacesso::paraInteiro(ExtrairChaveAcesso(chave).right(1));
}

int ExtrairSerieChaveAcesso(const QString &chave)
{
    const QString c = ExtrairChaveAcesso(chave);
    // Model 59 reads a 9-character series from position 23; other models read 3.
    return kv::chaveacesso::paraInteiro(c.mid(22, c.mid(20, 2) == u"59" ? 9 : 3));
}

int ExtrairCodigoChaveAcesso(const QString &chave)
{
    const QString c = ExtrairChaveAcesso(chave);
    const QString modelo = c.mid(20, 2);
    // Model 59 reads 6 digits from position 38; 62, 66 and 99 read 7 from position 37 (after the
    // site digit); the rest read 8 from position 36.
    if (modelo == u"59")
        return kv::chaveacesso::paraInteiro(c.mid(37, 6));
    if (modelo == u"62" || modelo == u"66" || modelo == u"99")
        return kv::chaveacesso::paraInteiro(c.mid(36, 7));
    return kv::chaveacesso::paraInteiro(c.mid(35, 8));
}

QString ExtrairCNPJCPFChaveAcesso(const QString &chave)
{
    using kv::chaveacesso::paraInteiro;
    const QString c = ExtrairChaveAcesso(chave);
    const QString modelo = c.mid(20, 2);
    const int tipoEmissao = paraInteiro(c.mid(34, 1));
    const int serie = paraInteiro(c.mid(22, 3));
    bool cpf = false;
    // For 55 and 65, emission type 3 is decided by position 30 being "2", other types by a series
    // from 910 to 969; 57 only by type 3; 58 by a series from 920 to 969; any other model gives
    // the CNPJ.
    if (modelo == u"55" || modelo == u"65")
        cpf = tipoEmissao == 3 ? c.mid(29, 1) == u"2" : (serie >= 910 && serie <= 969);
    else if (modelo == u"57")
        cpf = tipoEmissao == 3;
    else if (modelo == u"58")
        cpf = serie >= 920 && serie <= 969;
    return cpf ? c.mid(9, 11) : c.mid(6, 14);
}
