! Prints the table of format cases that the run-time formatter's tests compare
! against: each row is what this compiler's run time writes or reads for one
! edit descriptor and one value.
!   W|kind|value|format|[text]           formatted write of one item
!   R|kind|format|[record]|result        formatted read of one item (ERR on failure)
!   L|kind|count|[record]|status|v1|...  list-directed read into count items
! Reals are given by the hexadecimal image of their bits, so that both sides
! hold the very same binary value.
program format_cases
  use, intrinsic :: ieee_arithmetic, only: ieee_next_after
  implicit none
  integer, parameter :: sp = kind(1.0), dp = kind(1.0d0)
  real(dp) :: zero, inf, nan
  real(dp) :: v8(40)
  real(sp) :: v4(14)
  integer :: i, j
  character(len=16) :: ffmt(18), efmt(22), r4fmt(8), ifmt(14), lfmt(5), afmt(6), kfmt(28), gfmt(4)
  character(len=16) :: gform
  character(len=24) :: limit
  real(dp) :: glim(13), x8
  real(sp) :: x4
  integer :: d, s
  integer :: iv(9)
  zero = 0.0_dp
  inf = 1.0_dp / zero
  nan = zero / zero

  ! Fixed-point forms: rounding at the half, negative zero, narrow fields.
  ffmt = [character(len=16) :: '(F5.2)', '(F3.0)', '(F4.1)', '(F8.3)', '(F4.2)', &
          '(F3.2)', '(F0.2)', '(F0.0)', '(F10.4)', '(F6.0)', '(F2.0)', '(F1.0)', &
          '(F9.0)', '(F22.17)', '(1PF8.3)', '(-1PF8.3)', '(SP,F8.3)', '(F0.5)']
  v8(1:24) = [0.125_dp, 0.375_dp, 2.5_dp, 3.5_dp, 0.15_dp, 0.25_dp, -0.001_dp, &
              -0.0_dp, 0.0_dp, 0.5_dp, -0.5_dp, 1.0_dp, 99.995_dp, 999.5_dp, &
              12345.678_dp, -12345.678_dp, 1.0e10_dp, 1.0e-10_dp, 0.045_dp, &
              -9.9999_dp, 1.0e22_dp, 0.9999_dp, inf, -inf]
  do i = 1, size(ffmt)
    do j = 1, 24
      call w8(ffmt(i), v8(j))
    end do
    call w8(ffmt(i), nan)
  end do

  ! Exponent forms, scale factors and the general form.
  efmt = [character(len=16) :: '(E10.3)', '(E9.3)', '(E8.3)', '(E7.3)', '(E12.4E3)', &
          '(E10.3E1)', '(1PE12.4)', '(2PE12.4)', '(-1PE12.4)', '(D12.4)', &
          '(ES12.4)', '(ES9.3)', '(EN12.3)', '(EN9.2)', '(G12.4)', '(G10.3)', &
          '(G8.4)', '(G12.4E3)', '(1PG12.4)', '(G0)', '(G0.3)', '(SP,ES12.3)']
  v8(1:32) = [0.0_dp, -0.0_dp, 1234.5_dp, 0.0012345_dp, 999.9999_dp, 9.9999_dp, &
              -1.0e-5_dp, 1.0e100_dp, 1.0e-100_dp, 0.1_dp, 1.0_dp, 0.099996_dp, &
              0.09999_dp, 9999.4_dp, 9999.5_dp, 0.95_dp, 123456.7_dp, -3.14159_dp, &
              1.0e300_dp, transfer(1_8, 1.0_dp), huge(1.0_dp), 0.5_dp, 2.5_dp, 0.125_dp, &
              -999.5_dp, 1.0e99_dp, 9.99996e99_dp, 1.0e-99_dp, 12.5_dp, inf, -inf, nan]
  do i = 1, size(efmt)
    do j = 1, 32
      call w8(efmt(i), v8(j))
    end do
  end do

  ! 32-bit reals: the exact value of the float is what gets rounded.
  r4fmt = [character(len=16) :: '(F8.3)', '(F20.15)', '(E14.7)', '(ES12.5)', &
           '(G15.7)', '(G0)', '(1PE12.4)', '(EN14.5)']
  v4 = [0.1_sp, 1.0_sp/3.0_sp, 1.0e10_sp, huge(1.0_sp), tiny(1.0_sp), 16777217.0_sp, &
        -2.5_sp, 0.0_sp, 123.456_sp, 0.3_sp, transfer(1, 1.0_sp), 7.0_sp, 0.01_sp, -0.0_sp]
  do i = 1, size(r4fmt)
    do j = 1, size(v4)
      call w4(r4fmt(i), v4(j))
    end do
  end do

  ! Integers.
  ifmt = [character(len=16) :: '(I5)', '(I3)', '(I1)', '(I0)', '(I5.3)', '(I5.0)', &
          '(I2.2)', '(I8.8)', '(SP,I5)', '(I12)', '(G8)', '(G0)', '(I0.3)', '(SP,I0)']
  do i = 1, size(ifmt)
    iv = [0, 7, -7, 12345, -12345, 123456, huge(1), -huge(1) - 1, 100]
    do j = 1, 9
      call wi(ifmt(i), iv(j))
    end do
    call wi8(ifmt(i), 9000000000000000000_8)
    call wi8(ifmt(i), -huge(1_8) - 1_8)
  end do

  ! Logicals and texts.
  lfmt = [character(len=16) :: '(L1)', '(L3)', '(G5)', '(G0)', '(L0)']
  do i = 1, size(lfmt)
    call wl(lfmt(i), .true.)
    call wl(lfmt(i), .false.)
  end do
  afmt = [character(len=16) :: '(A)', '(A3)', '(A5)', '(A8)', '(G10)', '(A1)']
  do i = 1, size(afmt)
    call wa(afmt(i), 'abc')
    call wa(afmt(i), 'abcdef')
  end do

  ! Formatted reads.
  call ri('(I5)', '  123');  call ri('(I5)', ' -12 ');  call ri('(I5)', '1 2 3')
  call ri('(BZ,I5)', '1 2  ');  call ri('(I5)', '+7');  call ri('(I5)', '     ')
  call ri('(I5)', '12a');  call ri('(I5)', '1.5');  call ri('(I5)', '-');  call ri('(I3)', '12345')
  call ri('(2X,I3)', 'ab123');  call ri('(T3,I2)', 'xx45');  call ri('(I1,TL1,I3)', '789')
  call ri('(I5)', '');  call ri('(I12)', ' 2147483648');  call ri('(I5)', '1e2')
  call ri('(TR2,I3)', '  -5');  call ri('(I5)', ' + 4 ');  call ri('(BZ,I5)', '  -1 ')
  call rr('(F5.2)', '  123');  call rr('(F5.2)', '1.5  ');  call rr('(F5.2)', '1.5E2')
  call rr('(F5.2)', '1.5D2');  call rr('(F5.2)', '123E1');  call rr('(F5.2)', '-.5')
  call rr('(F5.2)', '1+2');  call rr('(F5.2)', '1.5-1');  call rr('(F5.2)', '1.5e')
  call rr('(F5.2)', 'inf');  call rr('(F5.2)', 'NaN');  call rr('(F8.2)', 'Infinity')
  call rr('(F5.2)', '     ');  call rr('(F5.2)', '1.2.3');  call rr('(F5.2)', 'abc')
  call rr('(BZ,F5.2)', '1 2  ');  call rr('(F5.2)', '1 2  ');  call rr('(1P,F6.2)', '1.5')
  call rr('(1P,F6.2)', '1.5E0');  call rr('(-2P,F6.2)', '1.5');  call rr('(E10.3)', '1.234E+05')
  call rr('(G10.3)', '  12.5');  call rr('(F10.0)', '0.1');  call rr('(F10.0)', '-0');
  call rr('(E12.4)', ' 0.1000D+06');  call rr('(F4.0)', '1.5E');  call rr('(F8.3)', '  1.5e+3')
  call rr('(F3.1)', '123456');  call rr('(F8.0)', '1.0E400');  call rr('(F8.0)', '1.0e-400')
  call rr('(F6.0)', '-1.5-3');  call rr('(F6.0)', '.');  call rr('(F6.0)', '+');
  call rr('(F6.0)', 'e5');  call rr('(F6.0)', '1 .5');  call rr('(F6.0)', '5.')
  call rr('(F6.0)', '1q2');  call rr('(F6.3)', '  12');  call rr('(F8.0)', '-inf')
  call rf('(F10.0)', '0.1');  call rf('(F14.0)', '3.4028236e38');  call rf('(F10.0)', '1e-46')
  call rf('(F10.0)', '16777217');  call rf('(F10.0)', '1.00000006')
  call rl('(L1)', 'T');  call rl('(L5)', '.TRUE');  call rl('(L3)', ' f ');  call rl('(L3)', 'x')
  call rl('(L3)', '.t');  call rl('(L7)', ' false ');  call rl('(L2)', '.x')
  call ra('(A3)', 'abc');  call ra('(A10)', 'abcdefghij');  call ra('(A)', 'abc')
  call ra('(A)', 'abcdefghijk');  call ra('(2X,A4)', 'abcdefgh');  call ra('(A12)', 'xy')
  ! A tab in a field read by columns, before, within and after its number; skipped by X; in a text.
  call ri('(I5)', achar(9)//'  12');  call ri('(I5)', '  1'//achar(9)//'2');  call ri('(I5)', ' 12'//achar(9))
  call ri('(2X,I3)', achar(9)//' 12');  call rr('(F8.2)', achar(9)//'   7.25');  call rr('(F8.2)', '   7.25'//achar(9))
  call rr('(E10.3)', ' 1.5E'//achar(9)//'+02');  call rf('(F8.0)', achar(9)//'1.5');  call rl('(L3)', achar(9)//'T ')
  call ra('(A3)', 'a'//achar(9)//'b')

  ! List-directed reads.
  call li(3, '1 2 3');  call li(3, '1,2,3');  call li(3, '1,,3');  call li(3, '2*5 9')
  call li(3, '2*,7');  call li(3, '1 / 2');  call li(3, '1.5 2 3');  call li(3, 'abc')
  call li(3, ' , , ');  call li(3, '3*');  call li(3, '1 2 3 4');  call li(3, '-7 +8 0')
  call li(3, ',5,');  call li(3, '1 2');  call li(3, '  ');  call li(3, '4*1')
  call li(3, '1,2,/');  call li(3, '1;2;3'); call li(2, '0*3 4')
  call lr(3, '1.5 2 3');  call lr(3, '1.0d2 1e-2 .5');  call lr(3, '1.2.3 4 5')
  call lr(3, '2*0.1 0.3');  call lr(3, '-0.0 +1. 1E+300');  call lr(3, '1.5,,2.5')
  call lr(3, 'inf -Infinity nan');  call lr(3, '1+5 2 3');  call lr(3, '1.5e 2 3')
  call lr(2, '. 1');  call lr(2, '- 1');  call lr(2, 'e5 1');  call lr(2, '1.5d+2,-3');  call lr(2, '2*')
  call lr(3, '12345678901234567890 2 3');  call lr(3, 'x 2 3');  call lr(3, '0.1,0.2,0.3')
  call la(2, '''ab c'' xyz');  call la(2, 'abc,def');  call la(2, '''it''''s'' x')
  call la(2, '"q" z');  call la(2, 'abcdefgh ij');  call la(2, 'a/b c');  call la(2, '2*xy')
  call la(2, ''''' b');  call la(2, '''abc');  call la(2, '"a''b" "c""d"')
  call ll(3, 'T F .true.');  call ll(3, 't .f. .TRUE.');  call ll(3, 'x T T');  call ll(3, 'Tx,Fy,T')
  call ll(3, '2*T F')
  ! Tabs separate values as blanks do.
  call li(3, achar(9)//'1'//achar(9)//'2 '//achar(9)//' 3');  call lr(2, '1.5'//achar(9)//',2.5')

  ! Scale factors on F, E, D and G: rounding at the halves, and negative k that
  ! moves every digit below the last decimal kept (rounding up to one unit).
  kfmt = [character(len=16) :: '(-1PF10.0)', '(-2PF10.1)', '(-2PF10.0)', '(-3PF10.2)', &
          '(-1PF8.2)', '(-1PF3.0)', '(-1PF0.0)', '(-2PF0.1)', '(-4PF10.1)', '(2PF10.1)', &
          '(3PF12.0)', '(1PF6.0)', '(-1PE12.4)', '(-2PE12.4)', '(-3PE12.5)', '(1PE10.1)', &
          '(2PE12.4)', '(5PE12.4)', '(-1PD12.4)', '(2PD12.4)', '(-1PG12.4)', '(2PG12.4)', &
          '(-2PG10.3)', '(1PG10.1)', '(-2PG12.4)', '(3PG12.4)', '(-1PES12.4)', '(2PEN12.3)']
  v8(1:30) = [5.0_dp, 6.0_dp, 4.0_dp, 15.0_dp, 25.0_dp, 0.5_dp, 0.25_dp, 0.125_dp, &
              0.375_dp, 2.5_dp, 95.0_dp, 96.0_dp, 999.5_dp, 0.05_dp, 0.055_dp, 500.0_dp, &
              550.0_dp, 12345.678_dp, -6.0_dp, -4.0_dp, -5.0_dp, 0.0_dp, -0.0_dp, &
              1.0e-10_dp, 1.0e10_dp, 0.0625_dp, 150.0_dp, 0.95_dp, 9.5_dp, 0.99996_dp]
  do i = 1, size(kfmt)
    do j = 1, 30
      ! gfortran 12 writes asterisks here (-0.5 rounded to -0 in F0.0 under a
      ! negative scale factor), where -0. is right, as it writes for -4.0.
      if (kfmt(i) == '(-1PF0.0)' .and. v8(j) == -5.0_dp) cycle
      call w8(kfmt(i), v8(j))
    end do
  end do

  ! The general form at the limits 10**s - 0.5*10**(s-d), s = -1 .. d, of its
  ! fixed-point ranges (for s = -1 the lower end 0.1 - 0.5*10**(-d-1)): each
  ! limit read to its nearest binary value, and that value's two neighbours,
  ! for d = 1 to 12 (to 7 for 32-bit reals).
  do d = 1, 12
    write(gform, '(A,I0,A,I0,A)') '(G', d + 10, '.', d, ')'
    do s = -1, d
      write(limit, '(A,I0)') repeat('9', d) // '5E', s - d - 1
      read(limit, *) x8
      call w8(gform, ieee_next_after(x8, 0.0_dp))
      call w8(gform, x8)
      call w8(gform, ieee_next_after(x8, huge(x8)))
      if (d > 7) cycle
      read(limit, *) x4
      call w4(gform, ieee_next_after(x4, 0.0_sp))
      call w4(gform, x4)
      call w4(gform, ieee_next_after(x4, huge(x4)))
    end do
  end do
  ! Some of those limits under scale factors, which act on the exponent form.
  gfmt = [character(len=16) :: '(1PG10.1)', '(2PG10.2)', '(-1PG12.4)', '(-2PG12.3)']
  glim = [0.095_dp, 0.95_dp, 9.5_dp, 0.0995_dp, 0.995_dp, 9.95_dp, 99.5_dp, 0.09995_dp, &
          0.9995_dp, 9.995_dp, 999.5_dp, 0.99995_dp, 999.95_dp]
  do i = 1, size(gfmt)
    do j = 1, size(glim)
      call w8(gfmt(i), ieee_next_after(glim(j), 0.0_dp))
      call w8(gfmt(i), glim(j))
      call w8(gfmt(i), ieee_next_after(glim(j), huge(x8)))
      call w4(gfmt(i), real(glim(j), sp))
    end do
  end do

contains

  ! The text a format writes for one item, up to the closing marker.
  subroutine emit(kind, val, fmt, buf, ios)
    character(len=*), intent(in) :: kind, val, fmt, buf
    integer, intent(in) :: ios
    if (ios /= 0) return
    write(*, '(9A)') 'W|', kind, '|', trim(val), '|', trim(fmt), '|[', buf(1:index(buf, '}', back=.true.) - 1), ']'
  end subroutine

  ! The format with a closing marker appended, so that trailing blanks show.
  function marked(fmt) result(m)
    character(len=*), intent(in) :: fmt
    character(len=len_trim(fmt) + 6) :: m
    m = fmt(1:len_trim(fmt) - 1) // ',"}")'
  end function

  subroutine w8(fmt, x)
    character(len=*), intent(in) :: fmt
    real(dp), intent(in) :: x
    character(len=400) :: buf
    character(len=16) :: hex
    integer :: ios
    write(hex, '(Z16.16)') transfer(x, 0_8)
    write(buf, marked(fmt), iostat=ios) x
    call emit('r8', hex, fmt, buf, ios)
  end subroutine

  subroutine w4(fmt, x)
    character(len=*), intent(in) :: fmt
    real(sp), intent(in) :: x
    character(len=400) :: buf
    character(len=8) :: hex
    integer :: ios
    write(hex, '(Z8.8)') transfer(x, 0)
    write(buf, marked(fmt), iostat=ios) x
    call emit('r4', hex, fmt, buf, ios)
  end subroutine

  subroutine wi(fmt, n)
    character(len=*), intent(in) :: fmt
    integer, intent(in) :: n
    character(len=400) :: buf
    character(len=24) :: val
    integer :: ios
    write(val, '(I0)') n
    write(buf, marked(fmt), iostat=ios) n
    call emit('i4', val, fmt, buf, ios)
  end subroutine

  subroutine wi8(fmt, n)
    character(len=*), intent(in) :: fmt
    integer(8), intent(in) :: n
    character(len=400) :: buf
    character(len=24) :: val
    integer :: ios
    write(val, '(I0)') n
    write(buf, marked(fmt), iostat=ios) n
    call emit('i8', val, fmt, buf, ios)
  end subroutine

  subroutine wl(fmt, b)
    character(len=*), intent(in) :: fmt
    logical, intent(in) :: b
    character(len=400) :: buf
    integer :: ios
    write(buf, marked(fmt), iostat=ios) b
    call emit('l', merge('T', 'F', b), fmt, buf, ios)
  end subroutine

  subroutine wa(fmt, s)
    character(len=*), intent(in) :: fmt, s
    character(len=400) :: buf
    integer :: ios
    write(buf, marked(fmt), iostat=ios) s
    call emit('a', s, fmt, buf, ios)
  end subroutine

  subroutine ri(fmt, rec)
    character(len=*), intent(in) :: fmt, rec
    integer :: n, ios
    character(len=24) :: out
    read(rec, fmt, iostat=ios) n
    write(out, '(I0)') n
    if (ios /= 0) out = 'ERR'
    write(*, '(7A)') 'R|i4|', fmt, '|[', rec, ']|', trim(out)
  end subroutine

  subroutine rr(fmt, rec)
    character(len=*), intent(in) :: fmt, rec
    real(dp) :: x
    integer :: ios
    character(len=24) :: out
    read(rec, fmt, iostat=ios) x
    write(out, '(Z16.16)') transfer(x, 0_8)
    if (ios /= 0) out = 'ERR'
    write(*, '(7A)') 'R|r8|', fmt, '|[', rec, ']|', trim(out)
  end subroutine

  subroutine rf(fmt, rec)
    character(len=*), intent(in) :: fmt, rec
    real(sp) :: x
    integer :: ios
    character(len=24) :: out
    read(rec, fmt, iostat=ios) x
    write(out, '(Z8.8)') transfer(x, 0)
    if (ios /= 0) out = 'ERR'
    write(*, '(7A)') 'R|r4|', fmt, '|[', rec, ']|', trim(out)
  end subroutine

  subroutine rl(fmt, rec)
    character(len=*), intent(in) :: fmt, rec
    logical :: b
    integer :: ios
    character(len=3) :: out
    b = .false.
    read(rec, fmt, iostat=ios) b
    out = merge('T', 'F', b)
    if (ios /= 0) out = 'ERR'
    write(*, '(7A)') 'R|l|', fmt, '|[', rec, ']|', trim(out)
  end subroutine

  subroutine ra(fmt, rec)
    character(len=*), intent(in) :: fmt, rec
    character(len=8) :: s
    integer :: ios
    read(rec, fmt, iostat=ios) s
    if (ios /= 0) s = 'ERR'
    write(*, '(8A)') 'R|a8|', fmt, '|[', rec, ']|[', s, ']'
  end subroutine

  ! Status of a list-directed read as the table writes it.
  function status(ios) result(s)
    integer, intent(in) :: ios
    character(len=3) :: s
    s = 'OK'
    if (ios < 0) s = 'END'
    if (ios > 0) s = 'ERR'
  end function

  subroutine li(n, rec)
    integer, intent(in) :: n
    character(len=*), intent(in) :: rec
    integer :: v(n), ios, k
    v = -999
    read(rec, *, iostat=ios) v
    write(*, '(A,I0,5A)', advance='no') 'L|i4|', n, '|[', rec, ']|', trim(status(ios))
    write(*, '(*(:,"|",I0))') (v(k), k = 1, n)
  end subroutine

  subroutine lr(n, rec)
    integer, intent(in) :: n
    character(len=*), intent(in) :: rec
    real(dp) :: v(n)
    integer :: ios, k
    v = -999.0_dp
    read(rec, *, iostat=ios) v
    write(*, '(A,I0,5A)', advance='no') 'L|r8|', n, '|[', rec, ']|', trim(status(ios))
    write(*, '(*(:,"|",Z16.16))') (transfer(v(k), 0_8), k = 1, n)
  end subroutine

  subroutine la(n, rec)
    integer, intent(in) :: n
    character(len=*), intent(in) :: rec
    character(len=6) :: v(n)
    integer :: ios, k
    v = 'none'
    read(rec, *, iostat=ios) v
    write(*, '(A,I0,5A)', advance='no') 'L|a6|', n, '|[', rec, ']|', trim(status(ios))
    write(*, '(*(:,"|[",A,"]"))') (v(k), k = 1, n)
  end subroutine

  subroutine ll(n, rec)
    integer, intent(in) :: n
    character(len=*), intent(in) :: rec
    logical :: v(n)
    integer :: ios, k
    v = .false.
    read(rec, *, iostat=ios) v
    write(*, '(A,I0,5A)', advance='no') 'L|l|', n, '|[', rec, ']|', trim(status(ios))
    write(*, '(*(:,"|",A))') (merge('T', 'F', v(k)), k = 1, n)
  end subroutine

end program
